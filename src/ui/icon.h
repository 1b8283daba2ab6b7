// The program's icon, drawn from the board sprites: the four discs of the
// start position on their squares.
#pragma once

#include <cstdint>
#include <vector>

namespace kx {

// size x size pixels, 0xAARRGGBB, rows top to bottom, fully opaque. The
// sprites are drawn before main runs, so this works from the start.
std::vector<uint32_t> drawicon(int size);

}  // namespace kx
