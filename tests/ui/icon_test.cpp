// The icon is the start position's four discs: white on the diagonal from
// the top left, black on the other, on the dark grey board, at every size.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "ui/icon.h"

namespace {

int red(uint32_t p) { return (p >> 16) & 255; }
int green(uint32_t p) { return (p >> 8) & 255; }
int blue(uint32_t p) { return p & 255; }

TEST(Icon, StartPositionAtEverySize) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const auto px = kx::drawicon(size);
        ASSERT_EQ(px.size(), static_cast<size_t>(size * size));
        for (uint32_t p : px) ASSERT_EQ(p >> 24, 0xFFu) << size;
        // Near the middle of each square: the disc's body.
        auto at = [&](int qx, int qy) { return px[(qy * size / 2 + size / 4) * size + qx * size / 2 + size / 4]; };
        for (uint32_t w : {at(0, 0), at(1, 1)}) {
            EXPECT_GT(green(w), 0x90) << size;
            EXPECT_EQ(red(w), blue(w)) << size;   // grey
        }
        for (uint32_t b : {at(1, 0), at(0, 1)}) {
            EXPECT_GT(blue(b), 2 * red(b)) << size;
            EXPECT_GT(blue(b), 0xC0) << size;
        }
        // Between the square's bevel and the disc: the board.
        const uint32_t board = px[(size / 12) * size + size / 12];
        EXPECT_LT(green(board), 0x90) << size;
        EXPECT_EQ(red(board), blue(board)) << size;
    }
}

// The scalable icon is the same picture: on a square canvas, the ground and
// then one outline a colour, painted in order, give every cell of the
// sprites its own colour at its centre.
TEST(Icon, ScalableIconIsTheSameCells) {
    const kx::IconArt art = kx::iconart();
    ASSERT_GT(art.w, 0);
    ASSERT_EQ(art.px.size(), static_cast<size_t>(art.w * art.h));
    const std::string svg = kx::drawiconsvg();
    const int u = kx::kIconSvgUnits;
    ASSERT_NE(svg.find("viewBox=\"0 0 " + std::to_string(u) + " " + std::to_string(u) + "\""), std::string::npos);
    ASSERT_EQ(u % art.w, 0);
    ASSERT_EQ(u % art.h, 0);
    const int cw = u / art.w, ch = u / art.h;

    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("<rect width=\"(\\d+)\" height=\"(\\d+)\" fill=\"#([0-9a-f]{6})\"/>")));
    ASSERT_EQ(std::stoi(m[1]), u);
    ASSERT_EQ(std::stoi(m[2]), u);
    std::vector<uint32_t> painted(art.px.size(), static_cast<uint32_t>(std::stoul(m[3].str(), nullptr, 16)));

    const std::regex path("<path fill=\"#([0-9a-f]{6})\" d=\"([^\"]*)\"/>");
    const std::regex step("([MHVz])(\\d*)(?: (\\d+))?");
    int paths = 0;
    for (std::sregex_iterator p(svg.begin(), svg.end(), path), end; p != end; ++p, ++paths) {
        const uint32_t colour = static_cast<uint32_t>(std::stoul((*p)[1].str(), nullptr, 16));
        const std::string d = (*p)[2].str();
        // The winding number at each cell's centre, from the vertical sides
        // to the right of it.
        std::vector<int> winding(art.px.size(), 0);
        int x = 0, y = 0, x0 = 0, y0 = 0;
        size_t parsed = 0;
        auto side = [&](int sx, int ya, int yb) {
            ASSERT_EQ(sx % cw, 0) << d.substr(0, 80);
            ASSERT_TRUE(ya % ch == 0 && yb % ch == 0) << d.substr(0, 80);
            const int dir = yb > ya ? 1 : -1;
            for (int cy = std::min(ya, yb) / ch; cy < std::max(ya, yb) / ch; ++cy)
                for (int cx = 0; cx < sx / cw; ++cx) winding[static_cast<size_t>(cy) * art.w + cx] += dir;
        };
        for (std::sregex_iterator s(d.begin(), d.end(), step); s != end; ++s) {
            parsed += static_cast<size_t>(s->length());
            const char c = (*s)[1].str()[0];
            if (c == 'M') {
                x = x0 = std::stoi((*s)[2]);
                y = y0 = std::stoi((*s)[3]);
            } else if (c == 'H') {
                x = std::stoi((*s)[2]);
            } else if (c == 'V') {
                const int ny = std::stoi((*s)[2]);
                side(x, y, ny);
                y = ny;
            } else {
                ASSERT_TRUE(x == x0 || y == y0) << "a closing side that is not straight";
                if (x == x0) side(x, y, y0);
                x = x0;
                y = y0;
            }
            ASSERT_TRUE(x >= 0 && x <= u && y >= 0 && y <= u);
        }
        ASSERT_EQ(parsed, d.size()) << "path data not made of lines across and down: " << d.substr(0, 80);
        for (size_t i = 0; i < winding.size(); ++i)
            if (winding[i] != 0) painted[i] = colour;
    }
    EXPECT_GT(paths, 2);
    for (size_t i = 0; i < painted.size(); ++i)
        ASSERT_EQ(painted[i], art.px[i] & 0xFFFFFFu) << "cell " << i % art.w << "," << i / art.w;
}

}  // namespace
