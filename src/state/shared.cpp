/*
 * Gives the shared game state its storage and its starting values.
 */
#include "state/shared.h"

namespace kx {

int16_t nwhite = 0, nblack = 0, nsqrs = 0, gamestage = 0;
int16_t sqrx[kSquareList + 1], sqry[kSquareList + 1], sqrpos[kSquareList + 1];
int16_t losemode = 0;
int16_t pxpos = 1, pypos = 1;
char gamenote[170];

}  // namespace kx
