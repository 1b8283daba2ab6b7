// The board: a flat array inside a ring of border squares, sizes and shapes.
// The lowest floor of the game's state: the drawing, the square values and
// the rules all read it.
#pragma once
#include <cstdint>

namespace kx {

constexpr int kBoardCells = 1000;
constexpr int kMaxSize = 19;

extern int16_t board[kBoardCells];
extern int16_t boardx, boardy, bmult;
extern int16_t cornmode;
extern int16_t nempty;
extern int16_t ccolor, opcolor;
extern const int16_t hxdir[20];
extern const int16_t hydir[20];

}  // namespace kx
