// Iterative deepening and the root's duties between its moves.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t itereval, bxpos, bypos, solvedit, iqwas, percent;

// The counts, the stage and the list of empty squares (shuffled when
// randflag is on) that the game's countpieces shows on the panel.
void countboard();
// The search state a computer move starts from: the list cursors and the
// board stack, the value table, the window, the best-move and best-line
// tables, the counters, fresh counts and iqwas. The book, the clock and the
// panel stay the caller's.
void rootsetup();

void iterloop();
void premove();
int postmove();   // 1 ends the root's move loop

}  // namespace kx
