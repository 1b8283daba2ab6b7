#include <gtest/gtest.h>

#include <cstdint>

#include "platform/pc.h"

namespace {

int inkrows(const uint8_t* g, int from, int to) {
    int n = 0;
    for (int r = from; r < to; ++r) n += g[r] != 0;
    return n;
}

// The 8-row glyphs of the CGA screen are made from the 14-row ones. Small
// letters must stay small and the ascenders must stay, or "k" reads as "K"
// and "z" as "Z" on the side panel ("BLACK move.", "(Book.)").
TEST(Font, SmallGlyphsKeepAscendersAndTheSmallLetterHeight) {
    for (const char* s = "acemnorsuvwxz"; *s; ++s) {
        const uint8_t* g = pc::glyph(8, static_cast<uint8_t>(*s));
        EXPECT_EQ(inkrows(g, 0, 2), 0) << *s << " reaches into the capital rows";
        EXPECT_GE(inkrows(g, 2, 7), 4) << *s << " is too flat";
    }
    for (const char* s = "bdhklBDHKLTXYZ"; *s; ++s) {
        const uint8_t* g = pc::glyph(8, static_cast<uint8_t>(*s));
        EXPECT_NE(g[0], 0) << *s << " lost its top";
    }
    // A small k has nothing but its stem above the small letters; a capital
    // K has its arm there too.
    const uint8_t* k = pc::glyph(8, 'k');
    const uint8_t* K = pc::glyph(8, 'K');
    EXPECT_EQ(k[0], k[1]);
    EXPECT_EQ(__builtin_popcount(k[0]), 1);
    EXPECT_GE(__builtin_popcount(K[0]), 2);
}

}  // namespace
