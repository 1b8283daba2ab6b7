/*
 * Drives the kx drawing and palette routines and checks what they leave in the emulated adapter:
 * plane and b800 memory, palette registers, video mode and cursor. The kx settings are globals
 * that outlive a test, so each test creates a pc::Headless, sets kx::xgamode and calls clrvdu
 * before it draws. Mode -1 is text, 0 is CGA with two interlaced banks, and 1 and 2 are the
 * four-plane modes, which must produce identical memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/display.h"

namespace {

// The register state drawing must hand back: all four planes writable and set/reset off, so that a
// later plain memory write reaches every plane unaltered.
void expectresting() {
    EXPECT_EQ(pc::mapmask, 0x0F);
    EXPECT_EQ(pc::setreset, 0);
    EXPECT_EQ(pc::enablesr, 0);
}

TEST(Display, ClearingSetsTheModeOfEachDisplayChoice) {
    pc::Headless h;
    const struct { int16_t xga; int mode; int16_t chr; uint16_t vdu; } cases[] = {
        {-1, 0x03, 8, 0xB800}, {0, 0x06, 8, 0xB800}, {1, 0x10, 14, 0xA000}, {2, 0x10, 14, 0xA000},
    };
    for (const auto& c : cases) {
        kx::xgamode = c.xga;
        // Colour 3 and cursor 5,5 differ from what the clear should leave, so a clear that skipped
        // either would show.
        kx::textcolor = 3;
        pc::setcursor(5, 5);
        kx::clrvdu();
        EXPECT_EQ(pc::videomode, c.mode) << c.xga;
        EXPECT_EQ(kx::chrsize, c.chr) << c.xga;
        // The segment is compared for graphics modes only; the text row's value is never checked.
        if (c.xga >= 0) {
            EXPECT_EQ(kx::Vdu, c.vdu) << c.xga;
        }
        int col, row;
        pc::getcursor(col, row);
        EXPECT_EQ(col + row, 0);
        if (c.xga > 0) {
            EXPECT_EQ(kx::textcolor, 15);
            expectresting();
        }
    }
}

TEST(Display, EgaAndVgaGiveTheSameScreen) {
    pc::Headless h;
    static uint8_t first[4][80 * 350];
    const uint8_t data[4 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // Mode 1 has to run first: its pass fills the copy that the mode 2 pass is compared with.
    for (int16_t xga : {1, 2}) {
        kx::xgamode = xga;
        kx::clrvdu();
        kx::object(10, 20, 2, 3, data);
        kx::fillobject(0, 0, 3, 5, 0xF0, 1);
        if (xga == 1)
            for (int p = 0; p < 4; ++p) std::memcpy(first[p], pc::planes[p], sizeof first[p]);
        else
            for (int p = 0; p < 4; ++p) EXPECT_EQ(std::memcmp(first[p], pc::planes[p], sizeof first[p]), 0);
    }
}

TEST(Display, ObjectCopiesOnePlaneAfterAnother) {
    pc::Headless h;
    kx::xgamode = 1;
    kx::clrvdu();
    std::vector<uint8_t> data(4 * 3 * 2);
    // Values start at 1, so a byte that was never written cannot pass for data.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    pc::outpw(0x3CE, 0x0F00);   // whatever a caller left: object resets it
    pc::outpw(0x3CE, 0x0F01);
    kx::object(5, 7, 3, 2, data.data());
    // Each plane takes 3 x 2 = 6 consecutive source bytes, row by row. Plane 2, row 1, column 2
    // therefore holds 12 + 3 + 2 + 1 = 18.
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(pc::planes[p][(7 + r) * 80 + 5 + c], p * 6 + r * 3 + c + 1) << p << r << c;
    EXPECT_EQ(pc::planes[0][7 * 80 + 8], 0);
    expectresting();
}

TEST(Display, CgaBlocksUseTheInterlacedBanks) {
    pc::Headless h;
    kx::xgamode = 0;
    kx::clrvdu();
    const uint8_t data[3] = {0xAA, 0xBB, 0xCC};
    kx::object(4, 5, 1, 3, data);   // rows 5, 6, 7: odd, even, odd
    // Row y lies at (y / 2) * 80, plus 0x2000 when y is odd, so row 5 starts at 0x2000 + 160.
    EXPECT_EQ(pc::b800[0x2000 + 2 * 80 + 4], 0xAA);
    EXPECT_EQ(pc::b800[3 * 80 + 4], 0xBB);
    EXPECT_EQ(pc::b800[0x2000 + 3 * 80 + 4], 0xCC);
    // The bottom right byte of the screen, offset 7999 of the odd bank.
    kx::fillobject(79, 199, 1, 1, 0x5A, 1);
    EXPECT_EQ(pc::b800[0x2000 + 99 * 80 + 79], 0x5A);
}

TEST(Display, FillColourWordPicksThePlanes) {
    pc::Headless h;
    kx::xgamode = 1;
    // A bit set in the low byte makes that plane ignore the fill byte and take solid 0x00 or 0xFF
    // from the same bit of the high byte. With 0x0203, planes 0 and 1 are forced to 0x00 and 0xFF,
    // while planes 2 and 3 keep 0xC3.
    const struct { int word; uint8_t want[4]; } cases[] = {
        {1, {0x00, 0xC3, 0xC3, 0xC3}},        // menu frame: yellow lines
        {0, {0xC3, 0xC3, 0xC3, 0xC3}},        // white
        {0x0F0F, {0xFF, 0xFF, 0xFF, 0xFF}},   // all forced on
        {0x0203, {0x00, 0xFF, 0xC3, 0xC3}},
    };
    for (const auto& c : cases) {
        kx::clrvdu();
        kx::fillobject(2, 3, 2, 2, 0xC3, c.word);
        for (int p = 0; p < 4; ++p) {
            // First and last byte of the 2 x 2 block, then the byte just right of it, which must
            // stay clear.
            EXPECT_EQ(pc::planes[p][3 * 80 + 2], c.want[p]) << c.word << " plane " << p;
            EXPECT_EQ(pc::planes[p][4 * 80 + 3], c.want[p]) << c.word << " plane " << p;
            EXPECT_EQ(pc::planes[p][4 * 80 + 4], 0);
        }
        expectresting();
    }
}

TEST(Display, ClrcolOfOneRowChangesOnlyItsAttributes) {
    pc::Headless h;
    kx::xgamode = -1;
    kx::clrvdu();
    for (int i = 0; i < 2000; ++i) pc::b800[i * 2] = static_cast<uint8_t>('a' + i % 26);
    std::vector<uint8_t> before(pc::b800, pc::b800 + 4000);
    kx::clrcol(0x0E, 25);
    for (int i = 0; i < 4000; ++i) {
        // Rows count from 1 and take 160 bytes, so row 25 starts at 3840; attributes are the odd
        // bytes.
        bool lastrowattr = i >= 24 * 160 && i % 2 == 1;
        EXPECT_EQ(pc::b800[i], lastrowattr ? 0x0E : before[i]) << i;
    }
    std::vector<uint8_t> after(pc::b800, pc::b800 + 4000);
    kx::clrcol(0x0F, 26);   // no such row
    kx::clrcol(0x0F, -1);
    EXPECT_EQ(std::vector<uint8_t>(pc::b800, pc::b800 + 4000), after);

    kx::clrcol(0x0A, 0);   // whole screen: a fresh text mode, every attribute
    EXPECT_EQ(pc::videomode, 0x03);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(pc::b800[i * 2 + 1], 0x0A);
}

TEST(Display, ClrcolOfARowLeavesGraphicsAlone) {
    pc::Headless h;
    kx::xgamode = 0;
    kx::clrvdu();
    kx::fillobject(0, 0, 80, 200, 0x55, 0);
    kx::clrcol(0x0E, 1);
    for (int i = 0; i < 0x4000; ++i) {
        // A bank has 8192 bytes but 100 rows of 80 use only 8000; the remaining 192 must stay
        // zero.
        bool pixel = (i % 0x2000) < 8000;
        ASSERT_EQ(pc::b800[i], pixel ? 0x55 : 0) << i;
    }
}

TEST(Display, PaletteCallsOnlyActInEga) {
    pc::Headless h;
    for (int16_t xga : {-1, 0}) {
        kx::xgamode = xga;
        kx::clrvdu();
        std::vector<uint8_t> pal(pc::palreg, pc::palreg + 16);
        kx::textcolor = 15;
        // Outside the EGA modes this must change neither the registers nor textcolor, and getpal
        // answers 1 instead of a register value.
        kx::palette(7, 63);
        EXPECT_EQ(kx::getpal(10), 1);
        EXPECT_EQ(kx::textcolor, 15);
        EXPECT_EQ(std::vector<uint8_t>(pc::palreg, pc::palreg + 16), pal);
    }
    kx::xgamode = 1;
    kx::clrvdu();
    kx::palette(7, 63);
    EXPECT_EQ(pc::palreg[7], 63);
    EXPECT_EQ(kx::getpal(7), 63);
    // The clear left textcolor at 15, so the 7 comes from the palette call.
    EXPECT_EQ(kx::textcolor, 7);
}

TEST(Display, TogglePaletteCyclesAndAClearShowsTheDefaults) {
    pc::Headless h;
    kx::xgamode = 1;
    kx::clrvdu();
    // One row per toggle, giving registers 4, 6, 7 and 9; palmode runs 1, 2, 0.
    const int want[3][4] = {{5, 21, 63, 57}, {25, 24, 7, 60}, {4, 20, 7, 57}};
    for (int step = 0; step < 3; ++step) {
        kx::togglepalette();
        EXPECT_EQ(kx::palmode, (step + 1) % 3);
        EXPECT_EQ(pc::palreg[4], want[step][0]);
        EXPECT_EQ(pc::palreg[6], want[step][1]);
        EXPECT_EQ(pc::palreg[7], want[step][2]);
        EXPECT_EQ(pc::palreg[9], want[step][3]);
    }
    kx::togglepalette();   // setting 1
    kx::clrvdu();
    // The clear puts register 7 back from 63 to 7 but keeps palmode at 1, so the next toggle goes
    // on to setting 2 rather than starting over.
    EXPECT_EQ(pc::palreg[7], 7);
    EXPECT_EQ(kx::palmode, 1);
    kx::togglepalette();
    EXPECT_EQ(kx::palmode, 2);
    EXPECT_EQ(pc::palreg[9], 60);
}

TEST(Display, HardscrollClearsOnlyWhenAsked) {
    pc::Headless h;
    kx::xgamode = 1;
    kx::clrvdu();
    kx::fillobject(0, 0, 1, 1, 0xFF, 0);
    kx::hardscroll(0);
    EXPECT_EQ(pc::planes[0][0], 0xFF);
    kx::hardscroll(1);
    EXPECT_EQ(pc::planes[0][0], 0x00);
}

}  // namespace
