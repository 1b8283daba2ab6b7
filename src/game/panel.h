// Piece counts, the empty-square list, the side panel and the game's end.
#pragma once
#include <cstdint>

#include "state/shared.h"

namespace kx {

void countpieces();
// The panel's rows that countpieces redraws, from the counts as they are.
void showpanel();
void gameover();

}  // namespace kx
