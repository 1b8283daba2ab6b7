// The icon is the start position's four discs: white on the diagonal from
// the top left, black on the other, on the dark grey board, at every size.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/icon.h"

namespace {

int red(uint32_t p) { return (p >> 16) & 255; }
int green(uint32_t p) { return (p >> 8) & 255; }
int blue(uint32_t p) { return p & 255; }

// Readers of the scalable icon's text at s[i], each moving i past what it
// read: the literal text l (false when it is not there), a decimal number
// (-1 when there is none), six hex digits of a colour (-1 when not).
bool literal(const std::string& s, size_t& i, const std::string& l) {
    if (s.compare(i, l.size(), l) != 0) return false;
    i += l.size();
    return true;
}
int number(const std::string& s, size_t& i) {
    const size_t from = i;
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - from < 9) v = v * 10 + (s[i++] - '0');
    return i > from ? v : -1;
}
long colour(const std::string& s, size_t& i) {
    if (s.size() < i + 6) return -1;
    long v = 0;
    for (size_t k = i; k < i + 6; ++k) {
        const char c = s[k];
        if (c >= '0' && c <= '9') v = v * 16 + (c - '0');
        else if (c >= 'a' && c <= 'f') v = v * 16 + (c - 'a' + 10);
        else return -1;
    }
    i += 6;
    return v;
}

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

    size_t at = svg.find("<rect ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(literal(svg, at, "<rect width=\""));
    ASSERT_EQ(number(svg, at), u);
    ASSERT_TRUE(literal(svg, at, "\" height=\""));
    ASSERT_EQ(number(svg, at), u);
    ASSERT_TRUE(literal(svg, at, "\" fill=\"#"));
    const long ground = colour(svg, at);
    ASSERT_GE(ground, 0);
    ASSERT_TRUE(literal(svg, at, "\"/>"));
    std::vector<uint32_t> painted(art.px.size(), static_cast<uint32_t>(ground));

    int paths = 0;
    for (at = svg.find("<path ", at); at != std::string::npos; at = svg.find("<path ", at), ++paths) {
        ASSERT_TRUE(literal(svg, at, "<path fill=\"#"));
        const long fill = colour(svg, at);
        ASSERT_GE(fill, 0);
        ASSERT_TRUE(literal(svg, at, "\" d=\""));
        const size_t close = svg.find('"', at);
        ASSERT_NE(close, std::string::npos);
        const std::string d = svg.substr(at, close - at);
        at = close;
        ASSERT_TRUE(literal(svg, at, "\"/>"));
        // The winding number at each cell's centre, from the vertical sides
        // to the right of it.
        std::vector<int> winding(art.px.size(), 0);
        int x = 0, y = 0, x0 = 0, y0 = 0;
        auto side = [&](int sx, int ya, int yb) {
            ASSERT_EQ(sx % cw, 0) << d.substr(0, 80);
            ASSERT_TRUE(ya % ch == 0 && yb % ch == 0) << d.substr(0, 80);
            const int dir = yb > ya ? 1 : -1;
            for (int cy = std::min(ya, yb) / ch; cy < std::max(ya, yb) / ch; ++cy)
                for (int cx = 0; cx < sx / cw; ++cx) winding[static_cast<size_t>(cy) * art.w + cx] += dir;
        };
        for (size_t j = 0; j < d.size();) {
            const char c = d[j++];
            if (c == 'M') {
                x = x0 = number(d, j);
                ASSERT_TRUE(literal(d, j, " ")) << d.substr(0, 80);
                y = y0 = number(d, j);
            } else if (c == 'H') {
                x = number(d, j);
            } else if (c == 'V') {
                const int ny = number(d, j);
                side(x, y, ny);
                y = ny;
            } else if (c == 'z') {
                ASSERT_TRUE(x == x0 || y == y0) << "a closing side that is not straight";
                if (x == x0) side(x, y, y0);
                x = x0;
                y = y0;
            } else {
                FAIL() << "path data not made of lines across and down: " << d.substr(0, 80);
            }
            ASSERT_TRUE(x >= 0 && x <= u && y >= 0 && y <= u) << d.substr(0, 80);
        }
        for (size_t i = 0; i < winding.size(); ++i)
            if (winding[i] != 0) painted[i] = static_cast<uint32_t>(fill);
    }
    EXPECT_GT(paths, 2);
    for (size_t i = 0; i < painted.size(); ++i)
        ASSERT_EQ(painted[i], art.px[i] & 0xFFFFFFu) << "cell " << i % art.w << "," << i / art.w;
}

}  // namespace
