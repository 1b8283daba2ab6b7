#include <gtest/gtest.h>

#include "../support/pattern.h"

#include <string>
#include <vector>

#include "engine/book.h"
#include "engine/root.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "game/computer.h"
#include "game/loop.h"
#include "game/panel.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "session.h"
#include "ui/sound.h"

namespace {

using namespace kxtest;

// A quick, repeatable opponent unless a test wants the clock.
class Computer : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        kx::timepermove = 0;
        kx::iqcutoff = 10;
        kx::randflag = 0;
    }
    static bool ismove(int16_t entry) { return (entry & 1023) != 0; }
};

TEST_F(Computer, F2MovesForTheSideToMoveAndAnnouncesIt) {
    kx::bookflag = 0;
    h.ext(F2);
    EXPECT_FALSE(play());
    ASSERT_EQ(kx::ngame, 1);
    const int16_t m = kx::mgame[1];
    EXPECT_EQ(m / 1024, 2);
    const int x = m & 31, y = (m >> 5) & 31;
    EXPECT_EQ(sq(x, y), 2);
    EXPECT_EQ(kx::ccolor, 1);
    const std::string said = panel(5);
    EXPECT_TRUE(matchesall(said, "I move [A-H][1-8] = -?[0-9]+")) << said;
    const std::string square = {static_cast<char>('A' + x - 1), static_cast<char>('0' + y), ' '};
    EXPECT_EQ(said.substr(7, 3), square);
    EXPECT_EQ(said.substr(10), "= " + std::to_string(kx::xeval));
    EXPECT_EQ(kx::pxpos, x);   // the cursor goes to the computer's square
    EXPECT_EQ(kx::pypos, y);
    EXPECT_EQ(panel(6), "");
}

TEST_F(Computer, AHumanMoveIsAnsweredAtOnce) {
    kx::bookflag = 0;
    h.type("8\r");
    EXPECT_FALSE(play());
    ASSERT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::mgame[1], 2148);
    EXPECT_EQ(kx::mgame[2] / 1024, 1);
    EXPECT_EQ(kx::ccolor, 2);   // the move is back with the player
}

TEST_F(Computer, InTwoPlayerModeF2StillPlaysOneMove) {
    kx::bookflag = 0;
    h.ext(F5);
    h.type("8\r");
    h.ext(F2);
    EXPECT_FALSE(play());
    ASSERT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::mgame[2] / 1024, 1);
    EXPECT_EQ(kx::ccolor, 2);
}

TEST_F(Computer, AutoPlayRunsAGameToItsEnd) {
    h.setidlelimit(300000);   // a whole game passes without a key
    h.ext(F3);
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::automode, 0);
    kx::countpieces();
    EXPECT_TRUE(kx::nwhite + kx::nblack >= kx::nempty || kx::npass > 1);
    EXPECT_GE(kx::ngame, 30);
    const std::string result = panel(7);
    EXPECT_TRUE(result == "White wins!" || result == "Black wins!" || result == "Its a draw!") << result;
}

TEST_F(Computer, WithRandomnessOffTheSameGameIsPlayedTwice) {
    h.setidlelimit(300000);
    std::vector<int16_t> first;
    for (int run = 0; run < 2; ++run) {
        h.ext(F3);
        EXPECT_FALSE(play());
        std::vector<int16_t> game(kx::mgame + 1, kx::mgame + 1 + kx::ngame);
        if (run == 0)
            first = game;
        else
            EXPECT_EQ(game, first);
    }
}

TEST_F(Computer, EscDuringTheSearchAbortsTheMove) {
    h.setstep(1);   // the search sees the clock move, and so the key
    kx::timepermove = 60;
    kx::bookflag = 0;
    h.ext(F2);
    h.key(27);
    EXPECT_FALSE(play());
    EXPECT_EQ(panel(6), "Move Aborted!");
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(kx::npass, 0);
    EXPECT_EQ(panel(20).substr(0, 5), "Curso");   // no ABORT question: the search took the key
}

TEST_F(Computer, EscDuringAutoPlayStopsIt) {
    h.setstep(1);
    kx::timepermove = 60;
    kx::bookflag = 0;
    h.ext(F3);
    h.key(27);
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::automode, 0);
    EXPECT_EQ(panel(6), "Move Aborted!");
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(kx::ccolor, 2);
}

TEST_F(Computer, WithNoMoveTheComputerPasses) {
    h.ext(F5);
    h.type("6w1w");   // all white: black cannot move
    h.ext(F2);
    EXPECT_FALSE(play());
    EXPECT_EQ(panel(5), "I pass");
    ASSERT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::mgame[1], 2048);
    EXPECT_EQ(kx::npass, 1);
    EXPECT_EQ(kx::ccolor, 1);
}

TEST_F(Computer, ABookMoveIsPlayedWithoutASearch) {
    h.type("8\r");   // D3
    EXPECT_FALSE(play());
    ASSERT_EQ(kx::ngame, 2);
    const int reply = kx::mgame[2] & 1023;
    // The book's E3, C3 and C5 after C4, seen after D3.
    EXPECT_TRUE(reply == 5 * 32 + 3 || reply == 3 * 32 + 3 || reply == 3 * 32 + 5) << reply;
    const std::string said = panel(5);
    EXPECT_TRUE(matchesall(said, "I move (C5|C3|E3)  \\(Book\\.\\)")) << said;
    EXPECT_EQ(kx::maxply, 0);   // no search ran
}

TEST_F(Computer, ABadBookMoveIsReportedAndSearched) {
    std::fill(std::begin(kx::book), std::end(kx::book), 0);
    kx::book[1] = 1 * 32 + 1;   // A1: never legal at the start
    h.ext(F2);
    EXPECT_FALSE(play());
    EXPECT_EQ(panel(10), "Bad Book!");
    ASSERT_EQ(kx::ngame, 1);
    EXPECT_TRUE(ismove(kx::mgame[1]));
    EXPECT_NE(kx::mgame[1] & 1023, 33);
    EXPECT_TRUE(matchesall(panel(5), "I move [A-H][1-8] = -?[0-9]+")) << panel(5);
}

TEST_F(Computer, WithDebugOnTheMoveWaitsForSpace) {
    kx::debugflag = 1;
    kx::bookflag = 0;
    h.ext(F2);
    EXPECT_FALSE(play());   // waiting
    EXPECT_EQ(kx::ngame, 0);

    h.ext(F2);
    h.key(' ');
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::ngame, 1);
}

TEST_F(Computer, TimedMovesAreCountedOnRowNine) {
    h.setstep(5);
    kx::timepermove = 1;
    kx::bookflag = 0;
    h.ext(F2);
    h.ext(F2, 200000);   // after the first move: the search would take it
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::timermoves, 2);
    EXPECT_EQ(panel(9), "(" + std::to_string(kx::totaltime) + " Secs/2 Mov)");
}

TEST_F(Computer, AHardLimitBeforeTheFirstRootMoveStillPlaysAMove) {
    // No iterations, one second per move, and a clock that jumps almost
    // three seconds at every reading: the limit has passed at the root itself.
    kx::iterate = 0;
    kx::timepermove = 1;
    kx::bookflag = 0;
    h.setstep(2777);
    h.setidlelimit(10000000);   // the search polls the script too
    h.ext(F2);
    EXPECT_FALSE(play());
    ASSERT_EQ(kx::ngame, 1);
    EXPECT_TRUE(ismove(kx::mgame[1])) << kx::mgame[1];
    EXPECT_EQ(kx::npass, 0);
}

TEST_F(Computer, StrengthComesBackAfterAFixedSearchAndStaysAfterAnIteratedOne) {
    kx::bookflag = 0;
    kx::iqcutoff = 35;
    h.ext(F2);
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::iqcutoff, 35);

    h.setstep(2);
    kx::timepermove = 1;
    h.ext(F2);
    EXPECT_FALSE(play());
    EXPECT_GE(kx::iqcutoff, 15);   // the budget of the last iteration begun
    h.ext(F6);                     // a pass of the loop shows it
    EXPECT_FALSE(play());
    EXPECT_EQ(panel(11), "IQ:" + std::to_string(kx::iqcutoff));
}

}  // namespace
