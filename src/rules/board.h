// The board: a flat array inside a ring of border squares, sizes and shapes.
#pragma once
#include <cstdint>

#include "state/board.h"

namespace kx {

// What a new board also clears on the floors above (the clock's totals,
// auto-play): handed down by the game loop at start.
extern void (*newboardhook)();

void newboard();
void mirrorset(int x, int y);

}  // namespace kx
