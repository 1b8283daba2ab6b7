// The record shown on the screen: the step-by-step replay, the flashing of a
// placed piece and the pieces turning as they are flipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/loop.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "rules_fixture.h"
#include "ui/display.h"
#include "ui/draw.h"

using kxtest::build;
using kxtest::index;

namespace {

void textscreen() {
    kx::xgamode = -1;
    kx::clrvdu();
}

// The character text mode shows for square (x, y).
char shown(int x, int y) { return static_cast<char>(pc::textat(3 * x + 18 - kx::boardx, y - 1)); }

// Every square's character, row by row.
std::string screenboard() {
    std::string s;
    for (int y = 1; y <= kx::boardy; ++y)
        for (int x = 1; x <= kx::boardx; ++x) s += shown(x, y);
    return s;
}

// What the board array would look like on the screen.
std::string boardpicture() {
    std::string s;
    for (int y = 1; y <= kx::boardy; ++y)
        for (int x = 1; x <= kx::boardx; ++x) {
            const int c = kx::board[index(x, y)];
            s += kx::textchars[c < 0 ? 3 : c];
        }
    return s;
}

std::string panel(int row) {
    std::string s = pc::textrow(row - 1).substr(59);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool play(int x, int y) {
    kx::cxpos = static_cast<int16_t>(x);
    kx::cypos = static_cast<int16_t>(y);
    kx::putpiece(x, y, kx::ccolor, 0);
    if (!kx::islegal) return false;
    kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
    return true;
}

bool playfirst() {
    for (int y = 1; y <= kx::boardy; ++y)
        for (int x = 1; x <= kx::boardx; ++x)
            if (kx::board[index(x, y)] == 0 && play(x, y)) return true;
    return false;
}

void pass() {
    kx::putpass();
    kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
}

// Runs a shown replay; false when it waited for a key the script lacks.
bool showreplay() {
    try {
        kx::replaygame(1);
    } catch (const pc::ScriptEnd&) {
        return false;
    }
    return true;
}

TEST(ShownReplay, EscapeAtTheThirdStepKeepsTwoEntries) {
    pc::Headless h;
    build(8, 0);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(playfirst());
    const std::vector<int16_t> game(kx::mgame + 1, kx::mgame + 11);
    build(8, 0);
    ASSERT_TRUE(playfirst());
    ASSERT_TRUE(playfirst());
    const std::string aftertwo = boardpicture();
    for (int i = 0; i < 10; ++i) kx::mgame[i + 1] = game[i];
    kx::ngame = 10;

    textscreen();
    h.type("  \033");
    ASSERT_TRUE(showreplay());
    EXPECT_TRUE(h.scriptdone());
    EXPECT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::mgame[1], game[0]);
    EXPECT_EQ(kx::mgame[2], game[1]);
    EXPECT_EQ(boardpicture(), aftertwo);
    EXPECT_EQ(kx::ccolor, game[2] / 1024);   // the side of the entry not played
    // The screen shows the position before the third entry, and that entry.
    EXPECT_EQ(screenboard(), aftertwo);
    const char third[] = {static_cast<char>('@' + (game[2] & 31)), static_cast<char>('0' + (game[2] / 32 & 31)), 0};
    EXPECT_EQ(panel(20), std::string(":") + third);
    EXPECT_EQ(panel(18), "Hit SPACE/ESC..");
}

TEST(ShownReplay, PassesAreShownAndDropped) {
    pc::Headless h;
    build(8, 0);
    ASSERT_TRUE(play(4, 3));
    pass();                    // white
    ASSERT_TRUE(play(6, 6));   // black F6
    pass();                    // white
    const std::string position = boardpicture();

    textscreen();
    h.type("a \r z q ");   // four steps
    ASSERT_TRUE(showreplay());
    EXPECT_TRUE(h.scriptdone());
    EXPECT_EQ(kx::ngame, 2);
    EXPECT_EQ(boardpicture(), position);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(screenboard(), position);   // the last position is drawn
}

TEST(ShownReplay, PassStepReadsPass) {
    pc::Headless h;
    build(8, 0);
    ASSERT_TRUE(play(4, 3));
    pass();
    ASSERT_TRUE(play(6, 6));
    textscreen();
    h.type(" \033");
    ASSERT_TRUE(showreplay());
    EXPECT_EQ(panel(20), ":PASS");
    EXPECT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::ccolor, 1);
}

TEST(ShownReplay, OtherKeysAreIgnored) {
    pc::Headless h;
    build(8, 0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(playfirst());
    const std::string position = boardpicture();
    textscreen();
    h.type("x\r ab 3 ");
    ASSERT_TRUE(showreplay());
    EXPECT_TRUE(h.scriptdone());
    EXPECT_EQ(kx::ngame, 3);
    EXPECT_EQ(boardpicture(), position);
}

TEST(ShownReplay, CommentOnTheBottomRowExceptOnWidths9And19) {
    struct Case { int size; bool shown; };
    const Case cases[] = {{8, true}, {9, false}, {10, true}, {18, true}, {19, false}};
    pc::Headless h;
    for (const Case& c : cases) {
        build(c.size, 0);
        ASSERT_TRUE(playfirst());
        std::strcpy(kx::gamenote, "A quiet game");
        textscreen();
        h.type("\033");
        ASSERT_TRUE(showreplay());
        const std::string bottom = pc::textrow(24);
        EXPECT_EQ(bottom.rfind("A quiet game", 0) == 0, c.shown) << c.size;
    }
}

TEST(ShownReplay, IllegalEntryClicksAndStops) {
    pc::Headless h;
    build(8, 0);
    ASSERT_TRUE(play(4, 3));
    const std::string afterd3 = boardpicture();
    kx::mgame[2] = static_cast<int16_t>(4 + 32 * 4 + 1024);   // white on the occupied D4
    kx::mgame[3] = static_cast<int16_t>(3 + 32 * 3 + 1024);
    kx::ngame = 3;
    textscreen();
    h.type("  ");
    const size_t before = h.tones().size();
    ASSERT_TRUE(showreplay());
    EXPECT_EQ(h.tones().size(), before + 3);   // the click's three tones
    EXPECT_EQ(kx::ngame, 1);
    EXPECT_EQ(boardpicture(), afterd3);
    EXPECT_EQ(kx::ccolor, 1);
}

TEST(ShownReplay, EmptyRecordShowsNothing) {
    pc::Headless h;
    build(8, 0);
    textscreen();
    pc::b800[0] = 'Q';
    ASSERT_TRUE(showreplay());
    EXPECT_EQ(pc::textat(0, 0), 'Q');
    EXPECT_EQ(kx::ccolor, 2);
}

// Mode 2 draws every flipped piece at once; the target stays for the caller.
TEST(FlipDrawing, OnlyTheDrawingModeTouchesTheScreen) {
    pc::Headless h;
    for (int mode : {1, 2}) {
        build(8, 0);
        for (int y = 1; y <= 8; ++y)
            for (int x = 1; x <= 8; ++x) kx::board[index(x, y)] = 0;
        // White on C3 takes D3 eastward and C4, C5 southward.
        kx::board[index(4, 3)] = 2;
        kx::board[index(5, 3)] = 1;
        kx::board[index(3, 4)] = 2;
        kx::board[index(3, 5)] = 2;
        kx::board[index(3, 6)] = 1;
        textscreen();
        kx::drawboard();
        const std::string before = screenboard();
        kx::ccolor = 1;
        kxtest::ftest(3, 3, mode);
        ASSERT_EQ(kx::nflip, 3);
        std::string want = before;
        if (mode == 2) want[2 * 8 + 3] = want[3 * 8 + 2] = want[4 * 8 + 2] = 'O';
        EXPECT_EQ(screenboard(), want) << "mode " << mode;
        EXPECT_EQ(shown(3, 3), '-');
    }
}

TEST(FlipDrawing, PlacedPieceFlashesAndEndsInItsColour) {
    pc::Headless h;
    build(8, 0);
    textscreen();
    kx::drawboard();
    const int64_t start = h.now();
    kx::cxpos = 4;
    kx::cypos = 3;
    kx::putpiece(4, 3, 2, 1);
    ASSERT_EQ(kx::islegal, 1);
    EXPECT_EQ(shown(4, 3), 'x');
    EXPECT_EQ(shown(4, 4), 'x');   // the flipped piece was drawn
    EXPECT_EQ(screenboard(), boardpicture());
    // Five flashes of two one-tick waits each: nine ticks at the least.
    EXPECT_GE(h.now() - start, 9 * 10000 / 182);
}

// The rules stand without the floors above them: with their hooks unset a
// move played for the screen, a shown replay and an undo leave the board and
// the record as they would, and draw, sound and wait for nothing.
TEST(RulesAlone, WithoutHooksNothingIsShownAndTheReplayDoesNotWait) {
    struct Unhooked {
        const kx::RulesHooks kept = kx::ruleshooks;
        Unhooked() { kx::ruleshooks = {}; }
        ~Unhooked() { kx::ruleshooks = kept; }
    };
    pc::Headless h;
    build(8, 0);
    textscreen();
    kx::drawboard();
    const std::vector<uint8_t> screen(pc::b800, pc::b800 + sizeof pc::b800);
    const size_t tones = h.tones().size();
    const int64_t start = h.now();
    {
        const Unhooked quiet;
        kx::cxpos = 4;
        kx::cypos = 3;
        kx::putpiece(4, 3, 2, 1);   // drawn flips, then the flash
        ASSERT_EQ(kx::islegal, 1);
        kx::ccolor = 1;
        EXPECT_EQ(kx::board[index(4, 4)], 2);
        ASSERT_TRUE(playfirst());
        ASSERT_TRUE(playfirst());
        const std::string position = boardpicture();
        kx::mgame[4] = static_cast<int16_t>(4 + 32 * 4 + 1024);   // white on an occupied square
        kx::ngame = 4;
        ASSERT_TRUE(showreplay()) << "the replay waited for a key";
        EXPECT_EQ(kx::ngame, 3);
        EXPECT_EQ(boardpicture(), position);
        kx::undomove();
        EXPECT_EQ(kx::ngame, 2);
    }
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), pc::b800)) << "something was drawn";
    EXPECT_EQ(h.tones().size(), tones) << "something was heard";
    EXPECT_EQ(h.now(), start) << "something waited";
}

}  // namespace
