// The program's icon, drawn from the board sprites: the four discs of the
// start position on their squares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kx {

// The icon's picture before scaling: two by two large EGA squares, one cell
// per sprite pixel, 0xAARRGGBB, rows top to bottom.
struct IconArt {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};
IconArt iconart();

// size x size pixels, 0xAARRGGBB, rows top to bottom, fully opaque. The
// sprites are drawn before main runs, so this works from the start.
std::vector<uint32_t> drawicon(int size);

// The same cells as a square SVG image of kIconSvgUnits user units a side:
// one path of rectangles a colour, so it scales without blurring.
constexpr int kIconSvgUnits = 1824;
std::string drawiconsvg();

}  // namespace kx
