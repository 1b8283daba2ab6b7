/*
 * Gives the board globals their storage, with 8 by 8 as the starting size.
 */
#include "state/board.h"

namespace kx {

int16_t board[kBoardCells];
int16_t boardx = 8, boardy = 8, bmult = 21;
int16_t cornmode = 0;
int16_t nempty = 0;
int16_t ccolor = 0, opcolor = 0;
const int16_t hxdir[20] = {-1, 0, 1, -1, 1, -1, 0, 1};
const int16_t hydir[20] = {1, 1, 1, 0, 0, -1, -1, -1};

}  // namespace kx
