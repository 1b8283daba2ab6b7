/*
 * Checks the emulated display from port and memory writes up to rendered pixels and PNG files.
 * Tests set a mode first, since it fixes the memory layout: four bit planes in mode 10h,
 * interleaved banks in 06h, character and attribute pairs in 03h. They then write directly or
 * through teletype and compare raw memory, the text record or the rendered picture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pc.h"

namespace {

// Register settings and the byte written, with the result expected in each plane. The planes start
// at 11h, so 11h in `want` means the plane was left alone.
struct PlaneCase {
    uint8_t mask, sr, esr, value;
    uint8_t want[4];
};

// In the last case mask 06h admits planes 1 and 2. Enable bit 1 makes plane 1 take its set/reset
// bit, giving FFh, while plane 2 takes the written 42h.
TEST(Video, PlaneWritesGoThroughMapMaskAndSetReset) {
    const PlaneCase cases[] = {
        {0x0F, 0x00, 0x00, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},   // all planes take the byte
        {0x05, 0x00, 0x00, 0x3C, {0x3C, 0x11, 0x3C, 0x11}},   // masked planes keep theirs
        {0x0F, 0x00, 0x01, 0x81, {0x00, 0x81, 0x81, 0x81}},   // plane 0 forced to 0
        {0x0F, 0x0A, 0x0F, 0x00, {0x00, 0xFF, 0x00, 0xFF}},   // all from set/reset
        {0x06, 0x0F, 0x02, 0x42, {0x11, 0xFF, 0x42, 0x11}},   // mask wins over set/reset
    };
    pc::Headless h;
    pc::setmode(0x10);
    for (const PlaneCase& c : cases) {
        for (auto& plane : pc::planes) plane[123] = 0x11;
        // A word write sends the low byte to the index port and the high byte to the data port
        // after it, so 0502h puts 05h in register 2.
        pc::outpw(0x3C4, static_cast<uint16_t>(c.mask << 8 | 2));
        pc::outpw(0x3CE, static_cast<uint16_t>(c.sr << 8 | 0));
        pc::outpw(0x3CE, static_cast<uint16_t>(c.esr << 8 | 1));
        pc::vgawrite(123, c.value);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(pc::planes[p][123], c.want[p]) << "mask " << int(c.mask) << " plane " << p;
    }
    EXPECT_EQ(pc::mapmask, 0x06);
    // Index 2 is still selected from the last case, so the data port reads back the map mask.
    EXPECT_EQ(pc::inp(0x3C5), 0x06);
}

TEST(Video, ModeSetClearsHomesAndRestoresTheRegisters) {
    pc::Headless h;
    pc::setmode(0x10);
    // Registers, palette, cursor and memory are disturbed first, so that setting the same mode
    // again has something to undo.
    pc::outpw(0x3C4, 0x0102);
    pc::outpw(0x3CE, 0x0F01);
    pc::setpalette(7, 63);
    pc::setcursor(10, 5);
    pc::vgawrite(0, 0xFF);
    pc::setmode(0x10);
    const uint8_t ega[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    EXPECT_EQ(std::memcmp(pc::palreg, ega, 16), 0);
    EXPECT_EQ(pc::mapmask, 0x0F);
    EXPECT_EQ(pc::enablesr, 0);
    EXPECT_EQ(pc::planes[0][0], 0);
    int c, r;
    pc::getcursor(c, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 0);

    pc::setmode(0x03);
    EXPECT_EQ(pc::b800[0], ' ');
    EXPECT_EQ(pc::b800[1], 0x07);
    // 3999 is the attribute byte of the last cell: 80 * 25 * 2 - 1.
    EXPECT_EQ(pc::b800[3999], 0x07);
}

TEST(Video, TeletypeWrapsScrollsAndBacksUpWithoutErasing) {
    pc::Headless h;
    pc::setmode(0x03);
    pc::setcursor(78, 0);
    // From column 78, "a" and "b" fill row 0 and "c" wraps to row 1, leaving the cursor at column
    // 1.
    for (char c : std::string("abc")) pc::teletype(c, 15);
    EXPECT_EQ(pc::textrow(0).substr(78), "ab");
    EXPECT_EQ(pc::textrow(1).substr(0, 2), "c ");
    int col, row;
    pc::getcursor(col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);

    // The first backspace moves from column 1 to 0; the second has nowhere to go and must not
    // climb to row 0.
    pc::teletype(8, 15);
    pc::teletype(8, 15);
    pc::getcursor(col, row);
    EXPECT_EQ(col, 0);   // stops at the left edge
    EXPECT_EQ(pc::textrow(1)[0], 'c');

    // Text mode keeps the cell's attribute.
    pc::b800[(1 * 80 + 0) * 2 + 1] = 0x1E;
    pc::teletype('x', 15);
    EXPECT_EQ(pc::b800[(1 * 80) * 2], 'x');
    EXPECT_EQ(pc::b800[(1 * 80) * 2 + 1], 0x1E);

    // A line feed on the last row scrolls; CR goes to column 1.
    pc::setcursor(5, 24);
    pc::teletype('z', 15);
    pc::teletype(10, 15);
    pc::teletype(13, 15);
    pc::teletype('y', 15);
    EXPECT_EQ(pc::textrow(23).substr(5, 1), "z");
    EXPECT_EQ(pc::textrow(24).substr(0, 2), "y ");
    EXPECT_EQ(pc::textrow(0).substr(78), "  ");   // row 0 scrolled away
    EXPECT_EQ(pc::textrow(0)[0], 'x');            // old row 1 is now row 0

    // Wrapping off the last cell scrolls too.
    pc::setcursor(79, 24);
    // The scroll comes with this character, not with the next one, so "q" is already on row 23
    // when the cursor is read.
    pc::teletype('q', 15);
    pc::getcursor(col, row);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(pc::textrow(23)[79], 'q');
}

TEST(Video, GraphicsTeletypeDrawsTheGlyphOnBlackInTheTextColour) {
    pc::Headless h;
    pc::setmode(0x10);
    // Filling the planes with ones shows that teletype also clears the background of the cell.
    // Colour 14 is binary 1110, so plane 0 ends up zero and the others hold the glyph.
    for (auto& plane : pc::planes) std::memset(plane, 0xFF, 80 * 350);
    pc::setcursor(3, 2);
    pc::teletype('A', 14);
    const uint8_t* g = pc::glyph(14, 'A');
    for (int r = 0; r < 14; ++r) {
        int off = (2 * 14 + r) * 80 + 3;
        EXPECT_EQ(pc::planes[0][off], 0) << r;
        EXPECT_EQ(pc::planes[1][off], g[r]) << r;
        EXPECT_EQ(pc::planes[3][off], g[r]) << r;
    }
    EXPECT_EQ(pc::planes[0][(2 * 14) * 80 + 4], 0xFF);   // the next cell is untouched
    EXPECT_EQ(pc::textrow(2).substr(3, 1), "A");

    // CGA: 8 rows, odd ones in the bank at 2000h.
    pc::setmode(0x06);
    pc::setcursor(0, 1);
    pc::teletype('M', 1);
    const uint8_t* m = pc::glyph(8, 'M');
    for (int r = 0; r < 8; ++r) {
        int y = 8 + r;
        // Each bank holds every other row. Row 9, for example, is at 4 * 80 + 2000h.
        EXPECT_EQ(pc::b800[(y / 2) * 80 + (y % 2) * 0x2000], m[r]) << r;
    }
}

TEST(Video, GraphicsScrollMovesPixelsAndTheTextRecord) {
    pc::Headless h;
    pc::setmode(0x10);
    pc::setcursor(0, 1);
    pc::teletype('W', 15);
    pc::setcursor(0, 24);
    // A line feed on the last row scrolls by one text row, 14 pixel rows here and 8 in mode 06h,
    // so the "W" from row 1 lands at the top.
    pc::teletype(10, 15);
    EXPECT_EQ(pc::textrow(0)[0], 'W');
    const uint8_t* g = pc::glyph(14, 'W');
    for (int r = 0; r < 14; ++r) EXPECT_EQ(pc::planes[2][r * 80], g[r]);
    // Row 349 is the last pixel row, which the scroll must leave blank.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::planes[p][349 * 80], 0);

    pc::setmode(0x06);
    pc::setcursor(1, 1);
    pc::teletype('W', 1);
    pc::setcursor(0, 24);
    pc::teletype(10, 1);
    EXPECT_EQ(pc::textrow(0)[1], 'W');
    const uint8_t* g8 = pc::glyph(8, 'W');
    for (int y = 0; y < 8; ++y) EXPECT_EQ(pc::b800[(y / 2) * 80 + (y % 2) * 0x2000 + 1], g8[y]);
}

TEST(Video, FontHasEveryPrintableCharacterAndSolidBlocks) {
    for (int height : {8, 14, 16}) {
        for (int c = 33; c < 127; ++c) {
            const uint8_t* g = pc::glyph(height, static_cast<uint8_t>(c));
            int ink = 0;
            // ORing the rows together gives zero only for a glyph with no pixel set.
            for (int r = 0; r < height; ++r) ink |= g[r];
            EXPECT_NE(ink, 0) << "height " << height << " char " << c;
        }
        const uint8_t* space = pc::glyph(height, ' ');
        const uint8_t* block = pc::glyph(height, 0xDB);
        for (int r = 0; r < height; ++r) {
            EXPECT_EQ(space[r], 0);
            EXPECT_EQ(block[r], 0xFF);
        }
        EXPECT_NE(std::memcmp(pc::glyph(height, 'O'), pc::glyph(height, '0'), height), 0);
    }
}

// Bits 0 to 2 add AAh to blue, green and red, and bits 3 to 5 add 55h. So 20 (binary 010100) is
// red AAh and green 55h.
TEST(Video, ColoursFollowTheEgaBits) {
    EXPECT_EQ(pc::egargb(0), 0x000000u);
    EXPECT_EQ(pc::egargb(20), 0xAA5500u);   // brown
    EXPECT_EQ(pc::egargb(57), 0x5555FFu);   // light blue
    EXPECT_EQ(pc::egargb(63), 0xFFFFFFu);
    EXPECT_EQ(pc::egargb(7), 0xAAAAAAu);
}

TEST(Video, RenderedPixelsFollowMemoryAndPalette) {
    pc::Headless h;
    int w, hgt;
    pc::setmode(0x10);
    pc::screensize(w, hgt);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(hgt, 350);
    // Offset 80 starts row 1 and bit 7 is the leftmost pixel. Planes 0 and 3 together give colour
    // 1 + 8 = 9.
    pc::planes[0][80] = 0x80;   // pixel (0, 1) colour 9
    pc::planes[3][80] = 0x80;
    pc::setpalette(9, 36);      // both red bits: bright red
    // Sized for the tallest mode, 400 rows, so one buffer serves all three.
    std::vector<uint32_t> px(640 * 400);
    pc::renderscreen(px.data());
    EXPECT_EQ(px[640], pc::egargb(36));
    EXPECT_EQ(px[641], 0u);

    pc::setmode(0x06);
    pc::screensize(w, hgt);
    ASSERT_EQ(hgt, 200);
    pc::b800[0x2000] = 0x01;    // row 1, pixel 7
    pc::renderscreen(px.data());
    EXPECT_EQ(px[640 + 7], 0xFFFFFFu);
    EXPECT_EQ(px[7], 0u);

    pc::setmode(0x03);
    pc::screensize(w, hgt);
    ASSERT_EQ(hgt, 400);
    // DBh is the solid block, so pixel 0 shows the foreground; the space further down shows the
    // background of the same attribute 1Eh.
    pc::b800[0] = 0xDB;
    pc::b800[1] = 0x1E;
    pc::renderscreen(px.data());
    EXPECT_EQ(px[0], pc::egargb(62));   // yellow foreground
    pc::b800[0] = ' ';
    pc::renderscreen(px.data());
    EXPECT_EQ(px[0], pc::egargb(1));    // blue background
}

TEST(Video, PresentsOnlyWhenSomethingChanged) {
    pc::Headless h;
    pc::setmode(0x03);
    // The first call uses up the change made by the mode set, so the count taken next is a steady
    // baseline.
    pc::presentifchanged();
    int before = h.presents();
    pc::presentifchanged();
    EXPECT_EQ(h.presents(), before);
    pc::b800[100] = 'k';   // a direct write, unmarked, is still noticed
    pc::presentifchanged();
    EXPECT_EQ(h.presents(), before + 1);
    pc::setpalette(3, 9);
    pc::presentifchanged();
    EXPECT_EQ(h.presents(), before + 2);
}

TEST(Video, ScreenshotIsAPngOfTheModeSize) {
    pc::Headless h;
    const struct { int mode, height; } modes[] = {{0x03, 400}, {0x06, 200}, {0x10, 350}};
    for (const auto& m : modes) {
        pc::setmode(m.mode);
        for (char c : std::string("KESTRIX")) pc::teletype(c, 14);
        std::string path = std::string(KESTRIX_BUILD_DIR) + "/screenshot-mode" + std::to_string(m.mode) + ".png";
        ASSERT_TRUE(h.screenshot(path));
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // The PNG signature takes 8 bytes, and the header chunk's length and type 8 more. Width
        // and height follow at 16 and 20, high byte first: 400 is 00 00 01 90h.
        unsigned char head[24];
        ASSERT_EQ(std::fread(head, 1, 24, f), 24u);
        std::fclose(f);
        EXPECT_EQ(std::memcmp(head, "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 640);
        EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], m.height);
    }
    // A path that cannot be opened must be reported as false.
    EXPECT_FALSE(h.screenshot("/nonexistent-folder/x.png"));
}

}  // namespace
