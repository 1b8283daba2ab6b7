// The icon is the start position's four discs: white on the diagonal from
// the top left, black on the other, on the dark grey board, at every size.
#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
