/*
 * Drives the piece count and the side panel by writing the kx globals directly, calling
 * countpieces or gameover, and reading the result back from globals or from the text rows of the
 * screen. The same countpieces call tallies the pieces, lists the empty squares and redraws the
 * panel, so the count tests and the panel tests exercise one function from two sides. The globals
 * outlive a test, so each test sets the switches its expectations depend on after building a
 * board.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../rules/rules_fixture.h"
#include "engine/search.h"
#include "game/loop.h"
#include "game/panel.h"
#include "game/start.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "ui/display.h"
#include "ui/sound.h"
#include "ui/text.h"

using kxtest::build;
using kxtest::index;

namespace {

// Copies the list of empty squares, whose entries start at 1, and checks on the way that each
// packed position agrees with its separate x and y. The check is an EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
std::vector<int> squarelist() {
    std::vector<int> v;
    for (int i = 1; i <= kx::nsqrs; ++i) {
        EXPECT_EQ(kx::sqrpos[i], kx::sqry[i] * kx::bmult + kx::sqrx[i]) << "entry " << i;
        v.push_back(kx::sqrpos[i]);
    }
    return v;
}

TEST(Count, RowOrderWithoutRandomness) {
    build(8, 0);
    kx::randflag = 0;
    kx::countpieces();
    EXPECT_EQ(kx::nwhite, 2);
    EXPECT_EQ(kx::nblack, 2);
    EXPECT_EQ(kx::nsqrs, 60);
    // Four pieces on 64 squares are 6.25 percent, which agrees with the stage of 6 once the
    // fraction is dropped.
    EXPECT_EQ(kx::gamestage, 6);
    const std::vector<int> list = squarelist();
    ASSERT_EQ(list.size(), 60u);
    EXPECT_EQ(list[0], index(1, 1));
    EXPECT_EQ(list[1], index(2, 1));
    EXPECT_EQ(list[2], index(3, 1));
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
}

TEST(Count, RemovedSquaresAreNeitherPiecesNorEmpty) {
    build(8, 15);
    kx::randflag = 0;
    kx::countpieces();
    EXPECT_EQ(kx::nwhite + kx::nblack + kx::nsqrs, kx::nempty);
    EXPECT_EQ(kx::nsqrs, 36);
    EXPECT_EQ(kx::sqrx[1], 4);   // D1 is the first square left in the top row
    EXPECT_EQ(kx::sqry[1], 1);
}

// Seeding before each count makes the shuffles comparable. Sorting restores row order, so equality
// with the unshuffled list rules out lost and repeated squares.
TEST(Count, ShuffledListHoldsTheSameSquares) {
    build(8, 0);
    kx::randflag = 0;
    kx::countpieces();
    std::vector<int> ordered = squarelist();
    kx::randflag = 1;
    pc::seedrandom(1);
    kx::countpieces();
    const std::vector<int> first = squarelist();
    pc::seedrandom(1);
    kx::countpieces();
    EXPECT_EQ(squarelist(), first);   // the same seed, the same order
    EXPECT_NE(first, ordered);
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, ordered);
}

TEST(Count, GameStageOnTheLargestBoard) {
    build(19, 0);
    // Counts squares visited, not only those filled: the first 330 in row order get alternating
    // colours and the other 31 of 361 stay empty. 330 of 361 is 91.4 percent, hence stage 91.
    int placed = 0;
    for (int y = 1; y <= 19; ++y)
        for (int x = 1; x <= 19; ++x) kx::board[index(x, y)] = placed++ < 330 ? 1 + (x + y) % 2 : 0;
    kx::countpieces();
    EXPECT_EQ(kx::nwhite + kx::nblack, 330);
    EXPECT_EQ(kx::nsqrs, 31);
    EXPECT_EQ(kx::gamestage, 91);
}

void textscreen() {
    kx::xgamode = -1;
    kx::clrvdu();
}

// Takes a row counted from 1 and returns its text from column 60 on. Trailing blanks are dropped,
// so an empty row compares equal to "", but leading blanks stay, as the title row shows.
std::string panel(int row) {
    std::string s = pc::textrow(row - 1).substr(59);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(Panel, RowsOfTheSidePanel) {
    struct Case { int lose, two, colour; const char *row18, *row19, *row21; };
    const Case cases[] = {
        {0, 0, 2, "BLACK move.", "", ""},
        {0, 1, 1, "WHITE move.", "", "Two Player!"},
        {1, 0, 2, "BLACK move.", "Play to lose!", ""},
    };
    pc::Headless h;
    for (const Case& c : cases) {
        // Clearing for each case keeps a row left by the case before from satisfying or spoiling
        // this one.
        textscreen();
        build(8, 0);
        kx::randflag = 0;
        kx::iqcutoff = 35;
        kx::timepermove = 40000;
        kx::losemode = static_cast<int16_t>(c.lose);
        kx::twoplaymode = static_cast<int16_t>(c.two);
        kx::ccolor = static_cast<int16_t>(c.colour);
        kx::countpieces();
        EXPECT_EQ(panel(1), " K E S T R I X");
        EXPECT_FALSE(panel(3).empty());
        EXPECT_EQ(panel(11), "IQ:35");
        EXPECT_EQ(panel(12), "Time:40000 (+/-)");
        EXPECT_EQ(panel(14), "# White:2");
        EXPECT_EQ(panel(16), "# Black:2");
        EXPECT_EQ(panel(18), c.row18);
        EXPECT_EQ(panel(19), c.row19);
        EXPECT_EQ(panel(21), c.row21);
        EXPECT_EQ(panel(22), "F1  for SHOW/PASS.");
        EXPECT_EQ(panel(23), "F10 for HELP.");
    }
}

// Shorter numbers and a mode switched off leave nothing of what was there.
TEST(Panel, RedrawLeavesNoRemains) {
    pc::Headless h;
    textscreen();
    build(8, 0);
    kx::randflag = 0;
    kx::iqcutoff = 145;
    kx::timepermove = 999999;
    kx::twoplaymode = 1;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) kx::board[kxtest::index(x, y)] = x == 1 && y == 1 ? 2 : 1;
    kx::countpieces();
    ASSERT_EQ(panel(12), "Time:999999 (+/-)");
    ASSERT_EQ(panel(14), "# White:63");
    // The screen is deliberately not cleared here: the second count has to blank the longer text
    // itself.
    build(8, 0);
    kx::iqcutoff = 5;
    kx::timepermove = 0;
    kx::twoplaymode = 0;
    kx::countpieces();
    EXPECT_EQ(panel(11), "IQ:5");
    EXPECT_EQ(panel(12), "Time:0 (+/-)");
    EXPECT_EQ(pc::textrow(11).size(), 80u);
    // Index 12 is row 13, just below the time row, where text running past column 80 would appear
    // on the left.
    EXPECT_EQ(pc::textrow(12).substr(0, 59), std::string(59, ' '));   // nothing ran over
    EXPECT_EQ(panel(14), "# White:2");
    EXPECT_EQ(panel(21), "");
}

// Under losemode the side with fewer pieces wins, so 20-44 goes to White; equal counts are a draw
// either way.
TEST(GameOver, AnnouncesTheWinner) {
    struct Case { int white, black, lose; const char* text; };
    const Case cases[] = {
        {40, 24, 0, "White wins!"}, {20, 44, 0, "Black wins!"}, {32, 32, 0, "Its a draw!"},
        {20, 44, 1, "White wins!"}, {44, 20, 1, "Black wins!"}, {32, 32, 1, "Its a draw!"},
    };
    pc::Headless h;
    for (const Case& c : cases) {
        textscreen();
        // The old text is longer than "Hit ESC..", so the exact match below fails if any of its
        // tail survives.
        kx::gotoxy(60, 8);
        kx::prints("old message here....");
        kx::nwhite = static_cast<int16_t>(c.white);
        kx::nblack = static_cast<int16_t>(c.black);
        kx::losemode = static_cast<int16_t>(c.lose);
        kx::gameover();
        EXPECT_EQ(panel(7), c.text) << c.white << "-" << c.black << " lose " << c.lose;
        EXPECT_EQ(panel(8), "Hit ESC..");
    }
}

TEST(GameOver, EndSoundOncePerBuiltBoard) {
    pc::Headless h;
    textscreen();
    build(8, 0);
    kx::nwhite = 40;
    kx::nblack = 24;
    size_t heard = h.tones().size();
    // Tells whether a tone was added since the last call and moves the mark forward, so each check
    // covers only the gameover calls made after the previous check.
    auto sounded = [&] {
        const bool any = h.tones().size() > heard;
        heard = h.tones().size();
        return any;
    };
    kx::gameover();
    EXPECT_TRUE(sounded());
    kx::gameover();
    kx::gameover();
    EXPECT_FALSE(sounded());
    kx::newboard();   // an undo, a replay or a load builds the board again
    kx::gameover();
    EXPECT_TRUE(sounded());
    kx::gameover();
    EXPECT_FALSE(sounded());
}

TEST(GameOver, LeavesTheTextColourAt14) {
    pc::Headless h;
    // Uses a graphics mode, unlike the tests above, and checks the colour after both gameover and
    // countpieces, since either could leave its own behind.
    kx::xgamode = 1;
    kx::clrvdu();
    kx::nwhite = 1;
    kx::nblack = 0;
    kx::losemode = 0;
    kx::gameover();
    EXPECT_EQ(panel(7), "White wins!");
    EXPECT_EQ(kx::textcolor, 14);
    build(8, 0);
    kx::countpieces();
    EXPECT_EQ(kx::textcolor, 14);
}

}  // namespace
