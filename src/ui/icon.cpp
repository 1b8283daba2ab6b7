#include "ui/icon.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/pc.h"
#include "ui/draw.h"

namespace kx {

namespace {

// The large EGA/VGA squares: 48 x 38 pixels, four bit planes, five sprites.
constexpr int kW = 48, kH = 38, kPlane = kW / 8 * kH, kSprite = 4 * kPlane;
constexpr int kWhite = 1, kBlack = 2;

// The colours the sprites are drawn in: the EGA palette after a mode set.
constexpr uint8_t kPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

uint32_t spritepixel(int sprite, int x, int y) {
    const uint8_t* s = disksprites + sprite * kSprite + y * (kW / 8) + x / 8;
    int colour = 0;
    for (int p = 0; p < 4; ++p)
        if (s[p * kPlane] & (0x80 >> (x % 8))) colour |= 1 << p;
    return pc::egargb(kPalette[colour]);
}

}  // namespace

IconArt iconart() {
    // The squares' pixels are taller than wide on the screen (640 x 350
    // shown at 4:3), so two rows of them are about as tall as two columns
    // are wide: the square icon keeps the discs round.
    IconArt art;
    art.w = 2 * kW;
    art.h = 2 * kH;
    art.px.resize(static_cast<size_t>(art.w) * art.h);
    const int layout[2][2] = {{kWhite, kBlack}, {kBlack, kWhite}};
    for (int y = 0; y < art.h; ++y)
        for (int x = 0; x < art.w; ++x)
            art.px[static_cast<size_t>(y) * art.w + x] = spritepixel(layout[y / kH][x / kW], x % kW, y % kH);
    return art;
}

std::vector<uint32_t> drawicon(int size) {
    // Each output pixel is the mean of the cells of the picture it covers.
    const IconArt art = iconart();
    const int sw = art.w, sh = art.h;
    const std::vector<uint32_t>& src = art.px;

    std::vector<uint32_t> out(static_cast<size_t>(size) * size);
    for (int oy = 0; oy < size; ++oy)
        for (int ox = 0; ox < size; ++ox) {
            // The area in source pixels, in 1/size units.
            const long x0 = static_cast<long>(ox) * sw, x1 = x0 + sw;
            const long y0 = static_cast<long>(oy) * sh, y1 = y0 + sh;
            long sum[3] = {0, 0, 0}, total = 0;
            for (long sy = y0 / size; sy * size < y1; ++sy) {
                const long hy = std::min(y1, (sy + 1) * size) - std::max(y0, sy * size);
                for (long sx = x0 / size; sx * size < x1; ++sx) {
                    const long wx = std::min(x1, (sx + 1) * size) - std::max(x0, sx * size);
                    const uint32_t p = src[sy * sw + sx];
                    const long w = wx * hy;
                    sum[0] += w * ((p >> 16) & 255);
                    sum[1] += w * ((p >> 8) & 255);
                    sum[2] += w * (p & 255);
                    total += w;
                }
            }
            uint32_t px = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                px |= static_cast<uint32_t>((sum[c] + total / 2) / total) << (16 - 8 * c);
            out[static_cast<size_t>(oy) * size + ox] = px;
        }
    return out;
}

std::string drawiconsvg() {
    const IconArt art = iconart();
    // Whole user units: kIconSvgUnits is a multiple of both sides.
    static_assert(kIconSvgUnits % (2 * kW) == 0 && kIconSvgUnits % (2 * kH) == 0);
    const int cw = kIconSvgUnits / art.w, ch = kIconSvgUnits / art.h;
    auto colour = [&](int x, int y) -> int64_t {
        if (x < 0 || y < 0 || x >= art.w || y >= art.h) return -1;
        return art.px[static_cast<size_t>(y) * art.w + x] & 0xFFFFFFu;
    };
    // The commonest colour is the ground; each other colour is one path
    // around its cells. One outline a region, not a rectangle a cell: the
    // edges between cells of one colour would show as seams once smoothed.
    std::map<uint32_t, int> count;
    for (uint32_t p : art.px) ++count[p & 0xFFFFFFu];
    uint32_t ground = count.begin()->first;
    for (const auto& [c, n] : count)
        if (n > count[ground]) ground = c;

    std::string svg;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 %d %d\">\n"
                  "<title>KESTRIX</title>\n<rect width=\"%d\" height=\"%d\" fill=\"#%06x\"/>\n",
                  kIconSvgUnits, kIconSvgUnits, kIconSvgUnits, kIconSvgUnits, ground);
    svg += buf;
    using Point = std::pair<int, int>;
    for (const auto& [c, n] : count) {
        if (c == ground) continue;
        // The cells' sides that face another colour, clockwise around the
        // cells (y grows downwards); a point may start two of them where
        // cells touch at a corner, and any way round is the same fill.
        std::map<Point, std::vector<Point>> from;
        for (int y = 0; y < art.h; ++y)
            for (int x = 0; x < art.w; ++x) {
                if (colour(x, y) != c) continue;
                if (colour(x, y - 1) != c) from[{x, y}].push_back({x + 1, y});
                if (colour(x + 1, y) != c) from[{x + 1, y}].push_back({x + 1, y + 1});
                if (colour(x, y + 1) != c) from[{x + 1, y + 1}].push_back({x, y + 1});
                if (colour(x - 1, y) != c) from[{x, y + 1}].push_back({x, y});
            }
        std::snprintf(buf, sizeof buf, "<path fill=\"#%06x\" d=\"", c);
        svg += buf;
        while (!from.empty()) {
            const Point start = from.begin()->first;
            std::vector<Point> loop{start};
            Point at = start;
            do {
                auto it = from.find(at);
                const Point next = it->second.back();
                it->second.pop_back();
                if (it->second.empty()) from.erase(it);
                // A straight run is one line.
                if (loop.size() >= 2) {
                    const Point& a = loop[loop.size() - 2];
                    const Point& b = loop.back();
                    if ((a.first == b.first && b.first == next.first) || (a.second == b.second && b.second == next.second))
                        loop.pop_back();
                }
                loop.push_back(next);
                at = next;
            } while (at != start);
            loop.pop_back();  // back at the start: z closes it
            std::snprintf(buf, sizeof buf, "M%d %d", loop[0].first * cw, loop[0].second * ch);
            svg += buf;
            for (size_t i = 1; i < loop.size(); ++i) {
                if (loop[i].first != loop[i - 1].first)
                    std::snprintf(buf, sizeof buf, "H%d", loop[i].first * cw);
                else
                    std::snprintf(buf, sizeof buf, "V%d", loop[i].second * ch);
                svg += buf;
            }
            svg += "z";
        }
        svg += "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace kx
