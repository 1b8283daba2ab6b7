// Piece counts, the empty-square list, the side panel and the game's end.
#pragma once
#include <cstdint>

namespace kx {

constexpr int kSquareList = 400;

extern int16_t nwhite, nblack, nsqrs, gamestage;
extern int16_t sqrx[kSquareList + 1], sqry[kSquareList + 1], sqrpos[kSquareList + 1];

void countpieces();
void gameover();

}  // namespace kx
