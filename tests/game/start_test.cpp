// Program start and the title screen: the set-up keys with their limits, the
// set-up line, the variant label, the ways out, and the text-only fallback.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/start.h"
#include "platform/headless.h"
#include "../support/realclock.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/text.h"

namespace {

std::string trimright(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A key as a script entry: plain codes below 256, extended keys as 256 + scan.
constexpr int F1 = 256 + 0x3B, F2 = 256 + 0x3C, F10 = 256 + 0x44;

void script(pc::Headless& h, const std::vector<int>& keys) {
    for (int k : keys) {
        if (k >= 256) h.ext(static_cast<uint8_t>(k - 256));
        else h.key(static_cast<uint8_t>(k));
    }
}

void textscreen() {
    kx::xgamode = -1;
    kx::mouseflag = 0;
    kx::clrvdu();
}

}  // namespace

TEST(Start, ShowmodesPrintsTheSetUpLineAndSquaresTheBoard) {
    pc::Headless h;
    textscreen();
    struct Case {
        int corner, size, lose;
        const char* line;
    } cases[] = {
        {0, 8, 0, "      Corner Shape: 0  (F1)   Board Size: 8  (+/-)   Play to win.  (F2)"},
        {15, 8, 0, "      Corner Shape: 15  (F1)   Board Size: 8  (+/-)   Play to win.  (F2)"},
        {15, 19, 1, "      Corner Shape: 15  (F1)   Board Size: 19  (+/-)   Play to lose! (F2)"},
        // One shorter: the old line's last character, a space, is all that is left.
        {0, 19, 1, "      Corner Shape: 0  (F1)   Board Size: 19  (+/-)   Play to lose! (F2)"},
        {0, 9, 0, "      Corner Shape: 0  (F1)   Board Size: 9  (+/-)   Play to win.  (F2)"},
        {0, 4, 0, "      Corner Shape: 0  (F1)   Board Size: 4  (+/-)   Play to win.  (F2)"},
    };
    for (const Case& c : cases) {
        kx::cornmode = static_cast<int16_t>(c.corner);
        kx::boardx = static_cast<int16_t>(c.size);
        kx::boardy = 1;
        kx::bmult = 21;
        kx::losemode = static_cast<int16_t>(c.lose);
        kx::showmodes();
        EXPECT_EQ(trimright(pc::textrow(21)), c.line);
        EXPECT_EQ(kx::boardy, c.size);
        EXPECT_EQ(kx::bmult, c.size + 2);
    }
}

TEST(Start, TitleScreenSetUpKeys) {
    struct Case {
        int size, corner, lose;  // on entry
        std::vector<int> keys;
        int wantsize, wantcorner, wantlose;
    } cases[] = {
        {8, 0, 0, std::vector<int>(12, '+'), 19, 0, 0},  // stops at 19
        {8, 0, 0, std::vector<int>(6, '-'), 4, 0, 0},    // stops at 4
        {5, 0, 0, {'-', '+', '+'}, 6, 0, 0},
        {8, 15, 0, {F1}, 8, 0, 0},                       // 15 wraps to 0
        {8, 6, 0, std::vector<int>(16, F1), 8, 6, 0},    // sixteen presses come round again
        {8, 0, 0, {';', ';', ';'}, 8, 3, 0},             // ';' is F1
        {8, 0, 0, {F2}, 8, 0, 1},
        {8, 0, 1, {F2, '<'}, 8, 0, 1},                   // '<' is F2
        {8, 0, 0, {'x', 'A', 0x48 + 256}, 8, 0, 0},      // other keys change nothing
    };
    pc::Headless h;
    for (const Case& c : cases) {
        textscreen();
        kx::boardx = static_cast<int16_t>(c.size);
        kx::cornmode = static_cast<int16_t>(c.corner);
        kx::losemode = static_cast<int16_t>(c.lose);
        script(h, c.keys);
        h.key(27);
        kx::titlescreen();
        EXPECT_EQ(kx::inkey, 27);
        EXPECT_EQ(kx::boardx, c.wantsize);
        EXPECT_EQ(kx::boardy, c.wantsize);
        EXPECT_EQ(kx::bmult, c.wantsize + 2);
        EXPECT_EQ(kx::cornmode, c.wantcorner);
        EXPECT_EQ(kx::losemode, c.wantlose);
        // The set-up line shows the result.
        const std::string line = pc::textrow(21);
        EXPECT_NE(line.find("Board Size: " + std::to_string(c.wantsize) + "  "), std::string::npos) << line;
        EXPECT_NE(line.find("Corner Shape: " + std::to_string(c.wantcorner) + "  "), std::string::npos) << line;
        EXPECT_NE(line.find(c.wantlose ? "Play to lose! (F2)" : "Play to win.  (F2)"), std::string::npos);
    }
}

TEST(Start, TitleScreenLayout) {
    pc::Headless h;
    textscreen();
    kx::cornmode = 0;
    EXPECT_THROW(kx::titlescreen(), pc::ScriptEnd);
    EXPECT_EQ(trimright(pc::textrow(2)), std::string(26, ' ') + "+     K E S T R I X     +");
    EXPECT_EQ(trimright(pc::textrow(3)), "");
    std::string all;
    for (int row = 0; row < 25; row++) all += pc::textrow(row) + "\n";
    EXPECT_NE(all.find("\n                        Hit SPACE to play, ESC to Exit.  "), std::string::npos);
    EXPECT_NE(all.find("Copyright (C) 2026 the KESTRIX developers"), std::string::npos);
    for (const char* word : {"Reversi", "F10", "F1", "'+'", "'-'", "F2", "'5'", "RETURN", "mouse", "ESC"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
    EXPECT_EQ(trimright(pc::textrow(21)).substr(0, 20), "      Corner Shape: ");
    // Every line keeps clear of the border columns.
    for (int row = 0; row < 25; row++) {
        const std::string line = pc::textrow(row);
        EXPECT_EQ(line.substr(0, 4), "    ") << row;
        EXPECT_LE(trimright(line).size(), 75u) << row;
    }
    EXPECT_EQ(trimright(pc::textrow(23)), "");  // no fallback notice unless it happened
}

TEST(Start, VariantLabelOnlyWhenTheScreenIsBuilt) {
    const std::string label = std::string(29, ' ') + "(Zembranova Variant)";
    pc::Headless h;
    {
        textscreen();
        kx::cornmode = 3;
        kx::boardx = 13;  // any size
        h.key(27);
        kx::titlescreen();
        EXPECT_EQ(trimright(pc::textrow(3)), label);
    }
    {
        textscreen();
        kx::cornmode = 2;
        script(h, {F1, 27});  // reaching shape 3 redraws only the set-up line
        kx::titlescreen();
        EXPECT_EQ(kx::cornmode, 3);
        EXPECT_EQ(trimright(pc::textrow(3)), "");
    }
    {
        textscreen();
        kx::cornmode = 2;
        script(h, {F1, F10, ' ', ' ', 27});  // the help pages rebuild the screen
        kx::titlescreen();
        EXPECT_EQ(trimright(pc::textrow(3)), label);
        EXPECT_EQ(trimright(pc::textrow(2)), std::string(26, ' ') + "+     K E S T R I X     +");
    }
    {
        textscreen();
        kx::cornmode = 3;
        script(h, {F1, 27});  // leaving it keeps the label
        kx::titlescreen();
        EXPECT_EQ(trimright(pc::textrow(3)), label);
    }
}

TEST(Start, CreditAndHelpKeys) {
    pc::Headless h;
    {
        textscreen();
        script(h, {'!', 27});
        kx::titlescreen();
        const std::string row = pc::textrow(3);
        EXPECT_EQ(row.substr(0, 21), std::string(21, ' '));
        EXPECT_NE(row[21], ' ');
    }
    for (int key : {F10, int{'D'}}) {
        textscreen();
        script(h, {key});
        EXPECT_THROW(kx::titlescreen(), pc::ScriptEnd);
        EXPECT_NE(pc::textrow(21).find("Hit SPACE to Continue."), std::string::npos) << key;
        EXPECT_EQ(pc::textrow(21).find("Corner Shape"), std::string::npos) << key;
    }
}

TEST(Start, TitleScreenExitsAndTheSpritesTheyLeave) {
    struct Case {
        int key, mode;
        const uint8_t* sprites;  // after a board of 10: small board squares, or still the tiles
    } cases[] = {
        {' ', 1, kx::disksprites + 4560},
        {27, 1, kx::disksprites + 4560},
        {3, 1, kx::minisprites},  // Ctrl-C leaves at once
        {' ', 0, kx::disksprites + 6300},
        {3, 0, kx::minisprites + 864},
    };
    pc::Headless h;
    for (const Case& c : cases) {
        kx::xgamode = static_cast<int16_t>(c.mode);
        kx::clrvdu();
        kx::boardx = 9;
        script(h, {'+', c.key});
        kx::titlescreen();
        EXPECT_EQ(kx::inkey, c.key);
        EXPECT_EQ(kx::sprites, c.sprites) << c.key << " " << c.mode;
    }
}

// How many random numbers the title screen draws while it waits five seconds
// for ESC: the frame takes 90, each animation step 4.
int titlerandoms(pc::Headless& h, int mode) {
    kx::xgamode = static_cast<int16_t>(mode);
    kx::clrvdu();
    h.key(27, pc::nowms() + 5000);
    pc::seedrandom(7);
    kx::titlescreen();
    const int r1 = pc::random(), r2 = pc::random();
    pc::seedrandom(7);
    int prev = pc::random();
    for (int i = 0; i < 100000; i++) {
        const int cur = pc::random();
        if (prev == r1 && cur == r2) return i;
        prev = cur;
    }
    return -1;
}

TEST(Start, TitleBorderAnimatesEverySecondTick) {
    pc::Headless h;
    const int n = titlerandoms(h, 1);
    ASSERT_GE(n, 90);
    EXPECT_EQ((n - 90) % 4, 0) << n;
    // Bit 1 of the tick count changes about 9 times a second.
    EXPECT_GE((n - 90) / 4, 38) << n;
    EXPECT_LE((n - 90) / 4, 47) << n;
    EXPECT_EQ(titlerandoms(h, -1), 0);  // no border and no animation in text mode
}

TEST(Start, MainEndsAsTheKeyAsks) {
    struct Case {
        std::vector<int> keys;
        int attr;  // of every text cell at the end
    } cases[] = {
        {{'t', 27}, 0x0E},  // ESC: yellow on black
        {{'T', 3}, 0x07},   // Ctrl-C: plain text mode
        {{'e', 27}, 0x0E},
        {{'c', 3}, 0x07},
    };
    pc::Headless h;
    for (const Case& c : cases) {
        script(h, c.keys);
        kx::main();
        EXPECT_EQ(pc::videomode, 3);
        for (int i = 0; i < 2000; i++) ASSERT_EQ(pc::b800[i * 2 + 1], c.attr) << c.keys[0] << " " << i;
    }
}

TEST(Start, MainSetsTheModeAndTheMouse) {
    struct Case {
        bool graphics;
        int key, mode, mouse, fallback;
    } cases[] = {
        {true, 'v', 2, 1, 0},   {true, ' ', 2, 1, 0},   {true, 'E', 1, 1, 0},
        {true, 'c', 0, 1, 0},   {true, 't', -1, 0, 0},  {false, 't', -1, 0, 0},
        {false, 'v', -1, 0, 1}, {false, 'c', -1, 0, 1}, {false, ' ', -1, 0, 1},
    };
    pc::Headless h;
    for (const Case& c : cases) {
        h.setgraphics(c.graphics);
        kx::mouseflag = 1;
        kx::textfallback = 0;
        h.key(static_cast<uint8_t>(c.key));
        EXPECT_THROW(kx::main(), pc::ScriptEnd);  // waiting on the title screen
        EXPECT_EQ(kx::xgamode, c.mode) << c.key;
        EXPECT_EQ(kx::mouseflag, c.mouse) << c.key;
        EXPECT_EQ(kx::textfallback, c.fallback) << c.key;
        const bool notice = pc::textrow(23).find("Graphics modes need a window: playing in text mode.") != std::string::npos;
        EXPECT_EQ(notice, c.fallback == 1) << c.key;
        EXPECT_EQ(pc::videomode, c.mode < 0 ? 3 : c.mode == 0 ? 6 : 0x10);
        // The first game already plays on a square board with its own stride.
        EXPECT_EQ(kx::bmult, kx::boardx + 2);
    }
}

TEST(Start, FirstGameUsesTheStrideOfTheChosenBoard) {
    pc::Headless h;
    // SPACE starts a game; ESC and y leave it (when the game is there to ask);
    // ESC on the title screen ends the program.
    script(h, {'t', ' ', 27, 'y', 27, 27});
    try {
        kx::main();
    } catch (const pc::ScriptEnd&) {
    }
    EXPECT_EQ(kx::bmult, 10);
    EXPECT_EQ(kx::boardy, 8);
}

// Pictures of the fixed screens for review, in the build folder under screens/.
TEST(Start, ScreenshotsForReview) {
    const std::string dir = std::string(KESTRIX_BUILD_DIR) + "/screens";
    std::filesystem::create_directories(dir);
    struct Shot {
        const char* name;
        std::vector<int> keys;
    } shots[] = {
        {"start", {}},
        {"title_vga", {'v'}},
        {"help1_vga", {'v', F10}},
        {"help2_vga", {'v', F10, ' '}},
        {"title_cga", {'c'}},
        {"help1_cga", {'c', F10}},
        {"help2_cga", {'c', F10, ' '}},
        {"title_text", {'t'}},
        {"help2_text", {'t', F10, ' '}},
    };
    pc::Headless h;
    h.setidlelimit(2000);
    for (const Shot& s : shots) {
        kx::cornmode = s.name[0] == 't' ? 3 : 0;
        script(h, s.keys);
        EXPECT_THROW(kx::main(), pc::ScriptEnd) << s.name;
        EXPECT_TRUE(pc::screenshot(dir + "/" + s.name + ".png")) << s.name;
    }
}

// Between its animation steps the title screen sleeps: every pump it makes
// before ESC asks the backend to wait.
TEST(Start, TitleScreenWaitsWithoutBurningTheProcessor) {
    kxtest::RealClock clock(3000);  // ESC after three seconds of animation
    kx::xgamode = 1;
    kx::clrvdu();
    kx::titlescreen();
    EXPECT_EQ(kx::inkey, 27);
    EXPECT_GT(clock.waits, 0);
    EXPECT_EQ(clock.busy, 0) << "of " << clock.waits << " pumps";
}
