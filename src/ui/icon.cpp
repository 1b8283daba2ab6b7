#include "ui/icon.h"

#include <algorithm>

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

std::vector<uint32_t> drawicon(int size) {
    // Two by two squares as on the board, then each output pixel the mean
    // of the source area it covers. The squares' pixels are taller than wide
    // on the screen (640 x 350 shown at 4:3), so two rows of them are about
    // as tall as two columns are wide: the square icon keeps the discs round.
    const int sw = 2 * kW, sh = 2 * kH;
    std::vector<uint32_t> src(static_cast<size_t>(sw) * sh);
    const int layout[2][2] = {{kWhite, kBlack}, {kBlack, kWhite}};
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) src[y * sw + x] = spritepixel(layout[y / kH][x / kW], x % kW, y % kH);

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

}  // namespace kx
