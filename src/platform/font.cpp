// Glyphs for teletype output and text-mode pictures; the tables are made
// from the console fonts at build time (tools/fontgen.cpp).
#include "platform/pc.h"

namespace pc {

extern const uint8_t font8[256][8];
extern const uint8_t font14[256][14];
extern const uint8_t font16[256][16];

const uint8_t* glyph(int height, uint8_t ch) {
    switch (height) {
    case 8: return font8[ch];
    case 14: return font14[ch];
    default: return font16[ch];
    }
}

}  // namespace pc
