// Piece counts, the empty-square list, the side panel and the game's end.
#pragma once
#include <cstdint>

#include "state/shared.h"

namespace kx {

void countpieces();
void gameover();

}  // namespace kx
