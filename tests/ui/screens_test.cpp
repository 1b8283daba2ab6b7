// The start screen's mode choice, the space-bar pause, the tile border and
// its animation, and the two help pages.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/screens.h"
#include "ui/text.h"

namespace {

std::string trimright(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int indent(const std::string& s) {
    int n = 0;
    while (n < static_cast<int>(s.size()) && s[n] == ' ') n++;
    return n;
}

// The bytes of border tile position (x, y) in every plane, as one string.
std::string tileat(int x, int y) {
    const int bx = 1 + 3 * (x - 1);
    const int rows = kx::xgamode > 0 ? 18 : 10;
    const int py = 2 + rows * (y - 1);
    std::string s;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < 3; c++) {
            if (kx::xgamode > 0) {
                for (int p = 0; p < 4; p++) s += static_cast<char>(pc::planes[p][(py + r) * 80 + bx + c]);
            } else {
                const int row = py + r;
                s += static_cast<char>(pc::b800[(row / 2) * 80 + (row % 2) * 0x2000 + bx + c]);
            }
        }
    return s;
}

bool blank(const std::string& s) {
    return s.find_first_not_of('\0') == std::string::npos;
}

// Which of tiles 0-2 a tile position shows, -1 for none of them.
int tilecode(int x, int y) {
    const std::string t = tileat(x, y);
    const bool cga = kx::xgamode == 0;
    for (int k = 0; k < 3; k++) {
        const uint8_t* s = kx::minisprites + (cga ? 864 + 30 * k : 216 * k);
        std::string want;
        for (int r = 0; r < (cga ? 10 : 18); r++)
            for (int c = 0; c < 3; c++) {
                if (cga) want += static_cast<char>(s[r * 3 + c]);
                else
                    for (int p = 0; p < 4; p++) want += static_cast<char>(s[p * 54 + r * 3 + c]);
            }
        if (t == want) return k;
    }
    return -1;
}

}  // namespace

TEST(Screens, FrontscreenAsksForTheDisplayMode) {
    struct Case {
        const char* keys;
        int mode;
    } cases[] = {
        {"v", 2}, {"V", 2}, {" ", 2}, {"t", -1}, {"T", -1}, {"c", 0}, {"C", 0}, {"e", 1}, {"E", 1},
        {"xq!\033\003\rE", 1},  // other keys, ESC and Ctrl-C are ignored
        {"@`a", 99},            // the codes either side of the letters select nothing
    };
    pc::Headless h;
    for (const Case& c : cases) {
        h.type(c.keys);
        kx::xgamode = 99;
        try {
            kx::frontscreen(1);
        } catch (const pc::ScriptEnd&) {
        }
        EXPECT_EQ(kx::xgamode, c.mode) << c.keys;
    }
}

TEST(Screens, FrontscreenLayout) {
    pc::Headless h;
    h.type("t");
    kx::frontscreen(1);
    EXPECT_EQ(pc::videomode, 3);
    // Light green on black everywhere but the bright white bottom row.
    for (int row = 0; row < 25; row++)
        for (int col = 0; col < 80; col++)
            ASSERT_EQ(pc::b800[(row * 80 + col) * 2 + 1], row == 24 ? 0x0F : 0x0A) << col << "," << row;
    EXPECT_EQ(trimright(pc::textrow(22)),
              "(You can now hit SPACE for default VGA, or select CGA,EGA,VGA or TEXT modes)");
    EXPECT_EQ(trimright(pc::textrow(23)), "");
    EXPECT_EQ(trimright(pc::textrow(24)), "        Hit SPACE to continue.. (or type t,c,e,v)");
    // The notice: thirteen rows from the top, with the name and the copyright.
    std::string notice;
    for (int row = 0; row < 13; row++) notice += pc::textrow(row);
    EXPECT_NE(notice.find("K E S T R I X"), std::string::npos);
    EXPECT_NE(notice.find("Copyright (C) 2026 the KESTRIX developers"), std::string::npos);
    EXPECT_EQ(trimright(pc::textrow(1)), "");
    for (int row = 13; row < 22; row++) EXPECT_EQ(trimright(pc::textrow(row)), "") << row;
    // The click sounded.
    EXPECT_FALSE(h.tones().empty());
}

TEST(Screens, HitspaceWaitsForTheSpaceBarAlone) {
    pc::Headless h;
    kx::xgamode = -1;
    kx::clrvdu();
    h.type("ab\033\r q");
    kx::gotoxy(6, 22);
    kx::hitspace();
    std::string want(80, ' ');
    want.replace(25, 22, "Hit SPACE to Continue.");
    EXPECT_EQ(pc::textrow(21), want);
    // Everything up to the space is consumed; what follows is still to come.
    int k = 0;
    while (!(k = kx::getkey())) {
    }
    EXPECT_EQ(k, 'q');
}

TEST(Screens, BorderFramesTheScreenInGraphicsModesOnly) {
    pc::Headless h;
    for (int mode : {1, 0}) {
        kx::xgamode = static_cast<int16_t>(mode);
        kx::clrvdu();
        kx::initsprites(1);
        kx::showborder();
        for (int x = 1; x <= 26; x++)
            for (int y = 1; y <= 19; y++) {
                const bool frame = x == 1 || x == 26 || y == 1 || y == 19;
                if (frame) EXPECT_GE(tilecode(x, y), 0) << mode << " " << x << "," << y;
                else EXPECT_TRUE(blank(tileat(x, y))) << mode << " " << x << "," << y;
            }
    }
    // In text mode nothing at all is drawn (a square would be a character).
    kx::xgamode = -1;
    kx::clrvdu();
    kx::initsprites(1);
    kx::showborder();
    for (int i = 0; i < 50; i++) kx::show1border();
    for (int row = 0; row < 25; row++) EXPECT_EQ(trimright(pc::textrow(row)), "") << row;
}

TEST(Screens, Show1borderDrawsMirroredPairsAndNeverACorner) {
    pc::Headless h;
    h.setidlelimit(int64_t{1} << 40);  // every step waits for a retrace
    for (int mode : {2, 0}) {
        kx::xgamode = static_cast<int16_t>(mode);
        kx::clrvdu();
        kx::initsprites(1);
        for (int i = 0; i < 1500; i++) kx::show1border();
        const int corners[4][2] = {{1, 1}, {26, 1}, {1, 19}, {26, 19}};
        for (const auto& c : corners) EXPECT_TRUE(blank(tileat(c[0], c[1]))) << mode << " " << c[0] << "," << c[1];
        // Top with bottom, left with right, always the same tile; every
        // position of the frame is reached.
        for (int x = 2; x <= 25; x++) {
            EXPECT_GE(tilecode(x, 1), 0) << x;
            EXPECT_EQ(tileat(x, 1), tileat(x, 19)) << x;
        }
        for (int y = 2; y <= 18; y++) {
            EXPECT_GE(tilecode(1, y), 0) << y;
            EXPECT_EQ(tileat(1, y), tileat(26, y)) << y;
        }
        for (int x = 2; x <= 25; x++)
            for (int y = 2; y <= 18; y++) ASSERT_TRUE(blank(tileat(x, y))) << x << "," << y;
    }
}

TEST(Screens, HelpPageOneExplainsTheRules) {
    pc::Headless h;
    kx::xgamode = -1;
    kx::clrvdu();
    // No key: the program stays on page one until the script runs out.
    EXPECT_THROW(kx::helpscreen(), pc::ScriptEnd);
    EXPECT_EQ(trimright(pc::textrow(0)), "");
    EXPECT_EQ(trimright(pc::textrow(1)), "");
    for (int row = 2; row < 19; row++) {
        const std::string line = pc::textrow(row);
        EXPECT_NE(trimright(line), "") << row;
        EXPECT_GE(indent(line), 6) << row;
        EXPECT_LE(indent(line), 8) << row;
        // Clear of the border tiles on the right.
        EXPECT_LE(trimright(line).size(), 75u) << row;
    }
    EXPECT_EQ(trimright(pc::textrow(19)), "");
    EXPECT_EQ(trimright(pc::textrow(21)), std::string(25, ' ') + "Hit SPACE to Continue.");
    std::string page;
    for (int row = 2; row < 19; row++) page += pc::textrow(row);
    for (const char* word : {"A1", "H8", "C5", "C4", "C3", "F1", "F3", "pass", "corners", "mouse"})
        EXPECT_NE(page.find(word), std::string::npos) << word;
}

TEST(Screens, HelpPageTwoSummarisesTheCommands) {
    pc::Headless h;
    kx::xgamode = -1;
    kx::clrvdu();
    h.type(" ");
    EXPECT_THROW(kx::helpscreen(), pc::ScriptEnd);
    EXPECT_EQ(trimright(pc::textrow(2)), "                  +   C O M M A N D   S U M M A R Y   +");
    EXPECT_EQ(trimright(pc::textrow(3)), "");
    const char* keys[16] = {"ESC", "- and +", "F1", "F2", "F3", "F4", "F5", "F7 and m",
                            "Ctrl-B", "u", "s and l", "o", "r and v", "c", "e k w b", "x"};
    for (int i = 0; i < 16; i++) {
        const std::string line = pc::textrow(4 + i);
        EXPECT_EQ(indent(line), 7) << i;
        EXPECT_EQ(line.substr(7, std::string(keys[i]).size()), keys[i]) << i;
        EXPECT_LE(trimright(line).size(), 75u) << i;
    }
    EXPECT_EQ(trimright(pc::textrow(20)), "");
    EXPECT_EQ(trimright(pc::textrow(21)), std::string(25, ' ') + "Hit SPACE to Continue.");
}

TEST(Screens, HelpPagesAreFramedAndGiveTheBoardSpritesBack) {
    pc::Headless h;
    kx::xgamode = 1;
    kx::boardx = 8;
    kx::clrvdu();
    h.type("x ");
    EXPECT_THROW(kx::helpscreen(), pc::ScriptEnd);
    EXPECT_EQ(kx::sprites, kx::minisprites);  // still on page two
    for (int x = 1; x <= 26; x++) EXPECT_GE(tilecode(x, 19), 0) << x;
    EXPECT_NE(pc::textrow(2).find("C O M M A N D"), std::string::npos);

    h.type("  ");
    kx::helpscreen();
    EXPECT_EQ(kx::sprites, kx::disksprites);
    EXPECT_EQ(kx::charx, 6);
    EXPECT_EQ(kx::chary, 38);
}
