#include <gtest/gtest.h>

#include <curses.h>

#include <set>

#include "platform/terminal.h"

namespace {

TEST(Terminal, PcColoursInCursesOrder) {
    // The PC has blue in bit 0 and red in bit 2; curses the other way round.
    const struct { int pc, on8, on16; } cases[] = {
        {0, COLOR_BLACK, COLOR_BLACK},
        {1, COLOR_BLUE, COLOR_BLUE},
        {2, COLOR_GREEN, COLOR_GREEN},
        {3, COLOR_CYAN, COLOR_CYAN},
        {4, COLOR_RED, COLOR_RED},
        {5, COLOR_MAGENTA, COLOR_MAGENTA},
        {6, COLOR_YELLOW, COLOR_YELLOW},   // brown
        {7, COLOR_WHITE, COLOR_WHITE},     // light grey
        {8, COLOR_BLACK, COLOR_BLACK + 8},
        {9, COLOR_BLUE, COLOR_BLUE + 8},
        {12, COLOR_RED, COLOR_RED + 8},
        {14, COLOR_YELLOW, COLOR_YELLOW + 8},
        {15, COLOR_WHITE, COLOR_WHITE + 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::cursescolour(c.pc, 8), c.on8) << c.pc;
        EXPECT_EQ(pc::cursescolour(c.pc, 16), c.on16) << c.pc;
        EXPECT_EQ(pc::cursescolour(c.pc, 256), c.on16) << c.pc;
    }
}

TEST(Terminal, EveryAttributeHasItsOwnPairWithSixteenColours) {
    std::set<int> pairs;
    for (int a = 0; a < 256; ++a) {
        pc::Cellstyle s = pc::cellstyle(static_cast<uint8_t>(a), 256, 65536);
        EXPECT_FALSE(s.bold) << a;
        EXPECT_FALSE(s.reverse) << a;
        EXPECT_GE(s.pair, 0);
        EXPECT_LT(s.pair, 256);
        pairs.insert(s.pair);
    }
    EXPECT_EQ(pairs.size(), 256u);
    EXPECT_EQ(pc::cellstyle(0x07, 16, 256).pair, 0);   // the terminal's own pair
}

TEST(Terminal, FewerColoursFallBackToBoldAndReverse) {
    const struct { int attr, colours, pairs; bool bold, reverse; int pair; } cases[] = {
        // Eight colours: the bright half in bold, backgrounds dark.
        {0x0A, 8, 64, true, false, 5},     // light green: green, bold
        {0x02, 8, 64, false, false, 5},
        {0x07, 8, 64, false, false, 0},
        {0x1F, 8, 64, true, false, 8},     // white on blue
        {0x9E, 8, 64, true, false, 9},     // yellow on bright blue: brown on blue, bold
        // Too few pairs for the colours: as on a monochrome terminal.
        {0x0F, 8, 32, true, false, 0},
        {0x70, 0, 0, false, true, 0},
        {0x07, 0, 0, false, false, 0},
    };
    for (const auto& c : cases) {
        pc::Cellstyle s = pc::cellstyle(static_cast<uint8_t>(c.attr), c.colours, c.pairs);
        EXPECT_EQ(s.bold, c.bold) << std::hex << c.attr;
        EXPECT_EQ(s.reverse, c.reverse) << std::hex << c.attr;
        EXPECT_EQ(s.pair, c.pair) << std::hex << c.attr;
    }
    // Every 8-colour combination is a pair of its own below 64.
    std::set<int> pairs;
    for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg) pairs.insert(pc::cellstyle(static_cast<uint8_t>(bg << 4 | fg), 8, 64).pair);
    EXPECT_EQ(pairs.size(), 64u);
    EXPECT_EQ(*pairs.rbegin(), 63);
}

// Which row a 24-row terminal leaves out: never one with something on it
// while another one is blank.
TEST(Terminal, TwentyFourRowsLeaveOutABlankRow) {
    struct Case {
        const char* what;
        std::set<int> written;   // 0-based rows with text
        int blue;                // a row with a blue blank cell, or -1
        int cursor, hidden;
    } cases[] = {
        {"nothing on row 25", {0, 10, 23}, -1, 5, 24},
        {"row 25 written, row 24 blank", {0, 10, 24}, -1, 5, 23},
        {"the cursor waits on row 25", {0, 10}, -1, 24, 23},
        {"rows 24 and 25 written, row 1 blank", {5, 23, 24}, -1, 24, 0},
        {"all written: the oldest goes, as when scrolling", {0, 23, 24}, -1, 24, 0},
        {"a coloured background counts as shown", {0, 24}, 23, 5, 0},
    };
    for (const Case& c : cases) {
        uint8_t cells[4000];
        for (int i = 0; i < 2000; ++i) {
            cells[i * 2] = i % 3 ? ' ' : 0;
            cells[i * 2 + 1] = 0x07;
        }
        for (int r : c.written) cells[(r * 80 + 40) * 2] = 'x';
        if (c.blue >= 0) cells[(c.blue * 80 + 3) * 2 + 1] = 0x1F;
        EXPECT_EQ(pc::hiddenrow(cells, c.cursor), c.hidden) << c.what;
    }
}

}  // namespace
