// Iterative deepening and the root's duties between its moves.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t itereval, bxpos, bypos, solvedit, iqwas, percent;

void iterloop();
void premove();
int postmove();   // 1 ends the root's move loop

}  // namespace kx
