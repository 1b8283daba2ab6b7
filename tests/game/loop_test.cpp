#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/book.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "eval/values.h"
#include "game/files.h"
#include "game/loop.h"
#include "game/panel.h"
#include "game/start.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "session.h"
#include "testscreen.h"
#include "ui/display.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace {

using namespace kxtest;
using kx::board;

class Loop : public Session {};

// A whole game in which each side plays its first legal square in row order;
// x == 0 is a pass. Built with the rules alone, before the game starts.
struct Step { int x, y; };
std::vector<Step> firstsquaregame() {
    kx::newboard();
    std::vector<Step> steps;
    int passes = 0;
    while (passes < 2) {
        bool moved = false;
        for (int y = 1; y <= kx::boardy && !moved; ++y) {
            for (int x = 1; x <= kx::boardx && !moved; ++x) {
                if (board[y * kx::bmult + x] != 0) continue;
                kx::cxpos = static_cast<int16_t>(x);
                kx::cypos = static_cast<int16_t>(y);
                kx::execmove = 0;
                kx::tpos = static_cast<int16_t>(y * kx::bmult + x);
                kx::fevalpos();
                if (!kx::islegal) continue;
                kx::putpiece(x, y, kx::ccolor, 0);
                steps.push_back({x, y});
                moved = true;
            }
        }
        passes = moved ? 0 : passes + 1;
        if (!moved) steps.push_back({0, 0});
        kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
        kx::countpieces();
        if (kx::nwhite + kx::nblack >= kx::nempty) break;
    }
    return steps;
}

TEST_F(Loop, TwoPeoplePlayWithReturnAndTheCursorKeys) {
    h.ext(F5);
    h.key('8');    // D4 -> D3
    h.key('\r');   // black D3
    h.key('4');    // C3
    h.key('\r');   // white C3
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::twoplaymode, 1);
    ASSERT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::mgame[1], 4 + 32 * 3 + 1024 * 2);
    EXPECT_EQ(kx::mgame[2], 3 + 32 * 3 + 1024 * 1);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(sq(4, 3), 2);
    EXPECT_EQ(sq(3, 3), 1);
    EXPECT_EQ(sq(4, 4), 1);   // flipped twice
    EXPECT_EQ(panel(18), "BLACK move.");
    EXPECT_EQ(panel(20), "Cursor:C3");
    EXPECT_EQ(panel(21), "Two Player!");
}

// Undo, replay and load rebuild the board: the result of the finished game
// leaves rows 7 and 8 until the game is over again.
TEST_F(Loop, TheResultGoesWhenTheBoardIsRebuilt) {
    const std::string dir = testscreen::scratchdir();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::vector<Step> steps = firstsquaregame();
    while (!steps.empty() && steps.back().x == 0) steps.pop_back();   // ends on a full board
    const int moves = static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const Step& s) { return s.x; }));
    for (const char* keys : {"u", "r\x1b", "lpart\r"}) {
        h.ext(F5);
        int x = 4, y = 4;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (i + 1 == steps.size()) h.type("spart\r");   // saved one move before the end
            const Step& s = steps[i];
            if (s.x == 0) {
                h.ext(F1);
                continue;
            }
            walk(x, y, s.x, s.y);
            h.key('\r');
            x = s.x;
            y = s.y;
        }
        h.key('8');   // a pass with the result shown
        h.type(keys);
        EXPECT_FALSE(play());
        ASSERT_EQ(kx::ngame, keys[0] == 'r' ? 0 : moves - 1) << keys;
        EXPECT_EQ(panel(7), "") << keys;
        EXPECT_EQ(panel(8), "") << keys;
    }
    testscreen::removeall(dir);
}

TEST_F(Loop, ReturnOnAnOccupiedOrIllegalSquareDoesNothing) {
    h.ext(F5);
    h.key('\r');   // D4 is taken
    h.key('9');    // E3: no capture for black
    h.key('\r');
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(sq(5, 3), 0);
    EXPECT_TRUE(h.tones().empty());   // no message and no sound either
}

TEST_F(Loop, TwoPeoplePlayAWholeGameToItsEnd) {
    const std::vector<Step> steps = firstsquaregame();
    int16_t finalboard[kx::kBoardCells];
    std::copy(std::begin(board), std::end(board), finalboard);

    h.ext(F5);
    int x = 4, y = 4;
    for (const Step& s : steps) {
        if (s.x == 0) {
            h.ext(F1);
            continue;
        }
        walk(x, y, s.x, s.y);
        h.key('\r');
        x = s.x;
        y = s.y;
    }
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::ngame, static_cast<int16_t>(steps.size()));
    for (int i = 0; i < kx::kBoardCells; ++i) ASSERT_EQ(board[i], finalboard[i]) << "square " << i;
    EXPECT_TRUE(kx::nwhite + kx::nblack >= kx::nempty || kx::npass > 1);
    const std::string result = panel(7);
    EXPECT_TRUE(result == "White wins!" || result == "Black wins!" || result == "Its a draw!") << result;
    EXPECT_EQ(panel(8), "Hit ESC..");
}

TEST_F(Loop, F1WithoutAMovePassesAndTwoPassesEndTheGame) {
    h.ext(F5);
    h.key('6');    // E4
    h.key('w');
    h.key('1');    // D5
    h.key('w');    // every piece is white now
    h.ext(F1);     // black passes
    h.ext(F1);     // white passes
    EXPECT_FALSE(play());
    ASSERT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::mgame[1], 2048);
    EXPECT_EQ(kx::mgame[2], 1024);
    EXPECT_EQ(kx::npass, 2);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(panel(7), "White wins!");
}

TEST_F(Loop, F1WithMovesMarksThemAndWaitsForSpace) {
    h.ext(F5);
    h.ext(F1);
    h.key('x');   // not SPACE: still waiting, and not taken as a command
    EXPECT_FALSE(play());
    EXPECT_EQ(panel(5), "Try THESE! Hit SPACE.");
    for (auto [x, y] : {std::pair{4, 3}, {3, 4}, {6, 5}, {5, 6}}) EXPECT_EQ(cell(x, y), '#') << x << y;
    EXPECT_EQ(cell(1, 1), '-');
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(kx::ngame, 0);

    h.key(' ');
    kx::islegal = -1;
    kx::passgo();   // the same wait, ended by SPACE this time
    EXPECT_EQ(kx::islegal, 4);
    EXPECT_EQ(panel(5), "");
    EXPECT_EQ(cell(4, 3), '-');
}

TEST_F(Loop, SemicolonPassesLikeF1) {
    h.type("6w1w;");   // black passes; the computer has no move for white either
    EXPECT_FALSE(play());
    ASSERT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::mgame[1], 2048);
    EXPECT_EQ(kx::mgame[2], 1024);
    EXPECT_EQ(panel(5), "I pass");
}

TEST_F(Loop, CursorKeysStepAndStopAtTheEdge) {
    const struct { std::string keys; std::vector<uint8_t> scans; int x, y; } cases[] = {
        {"7777", {}, 1, 1},            // the fourth '7' at A1 does nothing
        {"33333", {}, 8, 8},
        {"9999", {}, 7, 1},            // row 1 reached first
        {"1111", {}, 1, 7},            // column 1 reached first: the last step is refused
        {"H", {}, 4, 3},  {"P", {}, 4, 5},  {"K", {}, 3, 4},  {"M", {}, 5, 4},
        {"G", {}, 3, 3},  {"I", {}, 5, 3},  {"O", {}, 3, 5},  {"Q", {}, 5, 5},
        {"", {Up, Up, Left}, 3, 2},    {"", {Home, PgDn, End, PgUp, Right, Down}, 5, 5},
        {"2468", {}, 4, 4},
    };
    for (const auto& c : cases) {
        h.type(c.keys);
        for (uint8_t s : c.scans) h.ext(s);
        EXPECT_FALSE(play());
        EXPECT_EQ(kx::pxpos, c.x) << c.keys;
        EXPECT_EQ(kx::pypos, c.y) << c.keys;
        EXPECT_EQ(kx::ngame, 0);
    }
}

TEST_F(Loop, TheCursorFollowsBitTwoOfTheTickCount) {
    // With no key the loop waits until the clock passes the idle limit; stop
    // it in the middle of tick k, ten ticks after the stop before.
    for (int k = 40; k <= 110; k += 10) {
        h.setidlelimit((2 * k + 1) * 10000 / 364);
        EXPECT_FALSE(play());
        ASSERT_EQ(kx::readtime(), k);
        EXPECT_EQ(cell(4, 4), (k & 4) ? 'O' : '#') << "tick " << k;
    }
}
TEST_F(Loop, PlusAndMinusStepTheTimeByItsTable) {
    const struct { int32_t from; char key; int32_t to; int16_t iq; } cases[] = {
        {0, '+', 1, 50},       {9, '+', 10, 50},        {10, '+', 12, 50},     {28, '+', 30, 50},
        {30, '+', 35, 50},     {99, '+', 104, 50},      {100, '+', 110, 50},   {990, '+', 1000, 50},
        {1000, '+', 1050, 50}, {9999, '+', 10049, 50},  {10000, '+', 10500, 50},
        {999999, '+', 0, 10},  {999600, '+', 0, 10},    {999400, '+', 999900, 50},
        {30, '-', 20, 50},     {200, '-', 100, 50},     {1, '-', 0, 10},       {0, '-', 0, 10},
        {10, '-', 9, 50},      {29, '-', 28, 50},       {100, '-', 90, 50},    {199, '-', 189, 50},
        {1000, '-', 900, 50},  {40000, '-', 39900, 50}, {5, '-', 4, 50},
    };
    for (const auto& c : cases) {
        kx::timepermove = c.from;
        kx::iqcutoff = 50;
        h.key(static_cast<uint8_t>(c.key));
        EXPECT_FALSE(play());
        EXPECT_EQ(kx::timepermove, c.to) << c.from << c.key;
        EXPECT_EQ(kx::iqcutoff, c.iq) << c.from << c.key;
    }
}

TEST_F(Loop, ChangingTheTimeClearsTheTotals) {
    h.setstep(5);   // the search sees the clock move
    kx::timepermove = 1;
    kx::bookflag = 0;
    h.ext(F2);
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::timermoves, 1);
    h.ext(F2);
    h.key('+', 200000);   // well after the move: a key typed during the search is the search's
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::timepermove, 2);
    EXPECT_EQ(kx::timermoves, 0);
    EXPECT_EQ(kx::totaltime, 0);
}

TEST_F(Loop, F4AndIStepTheStrengthAndWrapAfter145) {
    const struct { int16_t from; bool letter; int16_t to; } cases[] = {
        {145, false, 0}, {0, false, 5}, {50, true, 55}, {140, true, 145}, {12, false, 15}, {145, true, 0},
    };
    for (const auto& c : cases) {
        kx::iqcutoff = c.from;
        if (c.letter)
            h.key('i');
        else
            h.ext(F4);
        EXPECT_FALSE(play());
        EXPECT_EQ(kx::iqcutoff, c.to) << c.from;
    }
}

TEST_F(Loop, WithTheCursorOffTheFirstSetUpKeyOnlySwitchesItOn) {
    h.key('6');    // E4, black
    h.ext(F9);
    h.key('w');
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::cursorflag, 1);
    EXPECT_EQ(sq(5, 4), 2);
    EXPECT_EQ(kx::fullgame, 1);
    EXPECT_EQ(h.tones().size(), 3u);   // the click

    h.type("6");
    h.ext(F9);
    h.type("w");   // on again
    h.type("w");   // acts
    EXPECT_FALSE(play());
    EXPECT_EQ(sq(5, 4), 1);
    EXPECT_EQ(kx::fullgame, 0);
}

TEST_F(Loop, F9OffLeavesTheCursorSquareUndrawnAndRReturnsIt) {
    h.ext(F9);
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::cursorflag, 0);
    EXPECT_EQ(cell(4, 4), 'O');
    h.ext(F9);
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::cursorflag, 1);
}

TEST_F(Loop, AbortQuestion) {
    h.key(27);
    EXPECT_FALSE(play());   // the question waits
    EXPECT_EQ(panel(20).substr(0, 13), "ABORT  (y,n) ");

    h.key(27);
    h.key('q');    // neither yes nor no: ignored
    h.key('n');
    h.key('8');    // the game goes on
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::pypos, 3);

    h.key(27);
    h.key(27);     // ESC answers no
    h.key('8');
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::pypos, 3);

    h.key(27);
    h.key('y');
    EXPECT_TRUE(play());
    EXPECT_EQ(kx::cmdkey, 27);

    h.key(27);
    h.key('Y');
    h.key('8');
    EXPECT_TRUE(play());
    EXPECT_EQ(kx::cmdkey, 27);
    EXPECT_EQ(kx::pypos, 4);
    EXPECT_FALSE(h.scriptdone());   // the '8' was never read
}

TEST_F(Loop, CtrlCLeavesAtOnce) {
    h.key(3);
    h.key('8');
    EXPECT_TRUE(play());
    EXPECT_EQ(kx::cmdkey, 3);
    EXPECT_EQ(kx::pypos, 4);
}

TEST_F(Loop, SetUpKeysEditTheSquareAndStartANewRecord) {
    const struct { char key; int16_t code; } cases[] = {{'e', 0}, {'k', -4}, {'w', 1}, {'b', 2}};
    for (const auto& c : cases) {
        kx::totaltime = 7;
        h.ext(F5);
        h.type("8\r");   // black D3, white to move
        h.type("3");     // E4
        h.key(static_cast<uint8_t>(c.key));
        EXPECT_FALSE(play());
        EXPECT_EQ(sq(5, 4), c.code) << c.key;
        EXPECT_EQ(kx::ngame, 0);
        EXPECT_EQ(kx::fullgame, 0);
        EXPECT_EQ(kx::initcolor, 1);
        EXPECT_EQ(kx::totaltime, 0);
        EXPECT_EQ(kx::timermoves, 0);
        for (int i = 0; i <= kx::bmult * kx::bmult; ++i) ASSERT_EQ(kx::initbrd[i], board[i]) << i;
    }
}

TEST_F(Loop, XExchangesTheSideToMoveAndUndoComesBackToTheEditedStart) {
    h.ext(F5);
    h.type("8k");    // D3 removed
    h.type("x");     // white to move from here
    h.type("6\r");   // white E3 takes E4
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::initcolor, 1);
    ASSERT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::mgame[1], 5 + 32 * 3 + 1024);
    EXPECT_EQ(sq(5, 4), 1);
    EXPECT_EQ(kx::ccolor, 2);

    h.ext(F5);
    h.type("8kx6\ru");
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(sq(4, 3), -4);
    EXPECT_EQ(sq(5, 3), 0);
    EXPECT_EQ(sq(5, 4), 2);
    EXPECT_EQ(kx::ccolor, 1);
}
TEST_F(Loop, DiagnosticPageShowsValuesAndSwitches) {
    h.key('8');    // D3, a legal move for black
    h.ext(F7);
    EXPECT_FALSE(play());   // waiting for SPACE on the page
    EXPECT_EQ(kx::soundflag, 0);
    EXPECT_EQ(row(1).substr(0, 3), "   ");
    EXPECT_EQ(trim(pc::textrow(0).substr(3, 4)), std::to_string(kx::getposeval(1, 1)));
    EXPECT_EQ(trim(pc::textrow(3).substr(15, 4)), std::to_string(kx::getposeval(4, 4)));
    std::string page;
    for (int r = 1; r <= 25; ++r) page += row(r) + "\n";
    EXPECT_NE(page.find("Legal = 1, Val = 6, Kil: 1, Trim: 1, Odd: 0,0, Iter: 1, Rnd: 1\n"), std::string::npos)
        << page;
    EXPECT_NE(page.find("    Book: 1, Av/time: 1, Short: 1, Mob: 1, Fastend: 1\n"), std::string::npos) << page;
    EXPECT_NE(page.find("Hit SPACE to Continue."), std::string::npos);

    h.key(' ');
    h.key('A');    // 'A' is F7: sound back on, and the page again
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::soundflag, 1);
}

TEST_F(Loop, HelpPagesThenTheBoardComesBack) {
    h.ext(F10);
    EXPECT_FALSE(play());   // on the first page
    EXPECT_NE(testscreen::all().find("Hit SPACE to Continue."), std::string::npos);

    h.type("D  8");   // 'D' is F10; two pages, then the game goes on
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::pypos, 3);
    EXPECT_EQ(cell(5, 4), 'x');
    EXPECT_EQ(panel(20), "Cursor:D3");
}

TEST_F(Loop, SlashTogglesTheNamedSwitch) {
    struct Case { char key; int16_t* flag; int16_t was; };
    const Case cases[] = {
        {'b', &kx::bookflag, 1},   {'a', &kx::timemode, 1},  {'i', &kx::iterate, 1},
        {'s', &kx::shortflag, 1},  {'d', &kx::debugflag, 0}, {'k', &kx::killerflag, 1},
        {'t', &kx::trimflag, 1},   {'r', &kx::randflag, 1},  {'m', &kx::mobflag, 1},
        {'f', &kx::fastend, 1},    {'/', &kx::oddbits, 0},   {'2', &kx::oddbits2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(*c.flag, c.was) << c.key;
        h.key('/');
        h.key(static_cast<uint8_t>(c.key));
        EXPECT_FALSE(play());
        EXPECT_EQ(*c.flag, 1 - c.was) << c.key;
        EXPECT_EQ(kx::ngame, 0) << c.key;   // the second key is not a command
    }
    h.type("/z");
    EXPECT_FALSE(play());
    for (const Case& c : cases) EXPECT_EQ(*c.flag, 1 - c.was) << c.key;
}

TEST_F(Loop, TogglesOfModeSoundBestLineAndPalette) {
    h.key(2);   // Ctrl-B
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::bestflag, 15);
    EXPECT_EQ(panel(6), "Best Line ON.");
    h.key(2);
    h.ext(F5);
    h.ext(F5);
    h.ext(F5);
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::bestflag, 0);
    EXPECT_EQ(panel(6), "Best Line off.");
    EXPECT_EQ(kx::twoplaymode, 1);

    const int16_t pal = kx::palmode;
    h.key('m');
    EXPECT_FALSE(play());
    EXPECT_NE(kx::palmode, pal);
}

TEST_F(Loop, SettingsOutliveANewGameButTheGameStateDoesNot) {
    h.ext(F5);
    h.key(2);
    h.type("+ii8\r");
    h.type("cold note\r");
    h.type("\x1by");
    EXPECT_TRUE(play());
    EXPECT_STREQ(kx::gamenote, "old note");
    EXPECT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::twoplaymode, 1);

    EXPECT_FALSE(play());   // the next game
    EXPECT_EQ(kx::twoplaymode, 0);
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_STREQ(kx::gamenote, "");
    EXPECT_EQ(kx::pxpos, 4);
    EXPECT_EQ(kx::pypos, 4);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(kx::bestflag, 15);
    EXPECT_EQ(kx::timepermove, 6);
    EXPECT_EQ(kx::iqcutoff, 60);
}

TEST_F(Loop, CommentReplacesTheOldOneAndEscEmptiesIt) {
    h.type("chello there\r");
    EXPECT_FALSE(play());
    EXPECT_STREQ(kx::gamenote, "hello there");
    EXPECT_EQ(cell(5, 4), 'x');   // the board is back

    h.type("cfirst\rc");
    EXPECT_FALSE(play());   // waiting for the new comment
    EXPECT_EQ(row(1), "Previous Comment:");
    EXPECT_EQ(row(2), "first");
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(row(4), "Enter New Comment:");

    h.type("cfirst\rctyped\x1b");
    EXPECT_FALSE(play());
    EXPECT_STREQ(kx::gamenote, "");
}
TEST_F(Loop, EmptyFileNameCancelsSaveAndLoad) {
    for (const char* keys : {"s\r", "l\r", "s\x1b"}) {
        h.ext(F5);
        h.type("8\r");
        h.type(keys);
        kx::diskerror = 0;
        EXPECT_FALSE(play());
        EXPECT_EQ(kx::gin[0], 0) << keys;
        EXPECT_EQ(kx::ngame, 1) << keys;   // nothing loaded, nothing replayed away
        EXPECT_EQ(sq(4, 3), 2) << keys;
    }
}

// View with an empty name loads nothing; whether the game is then replayed
// goes by the last disk error alone.
TEST_F(Loop, ViewWithAnEmptyNameReplaysUnlessTheLastLoadFailed) {
    for (int16_t error : {0, 1}) {
        h.ext(F5);
        h.type("8\r");   // black D3
        h.type("v\r");
        kx::diskerror = error;
        EXPECT_FALSE(play());
        EXPECT_EQ(kx::gin[0], 0);
        EXPECT_EQ(kx::diskerror, error);
        if (error == 0) {   // the shown replay waits on its first step
            EXPECT_EQ(panel(18), "Hit SPACE/ESC..");
            EXPECT_EQ(panel(20), ":D3");
        } else {
            EXPECT_EQ(panel(18), "WHITE move.");
            EXPECT_EQ(kx::ngame, 1);
            EXPECT_EQ(sq(4, 3), 2);
        }
    }
}

TEST_F(Loop, SaveLoadAndViewGoThroughTheTypedName) {
    const std::string dir = testscreen::scratchdir();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chdir(dir.c_str()), 0);

    h.ext(F5);
    h.type("8\r");            // black D3
    h.type("sg1\r");          // save it
    h.type("u");              // take it back
    h.type("lg1\r");          // and load it again
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::diskerror, 0);
    ASSERT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::mgame[1], 2148);
    EXPECT_EQ(sq(4, 3), 2);
    EXPECT_EQ(kx::ccolor, 1);

    h.type("vmissing\r");     // no such file: no replay of the game on the board
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::diskerror, 1);
    EXPECT_NE(testscreen::all().find("Load Error!"), std::string::npos);
    EXPECT_EQ(panel(18), "BLACK move.");

    h.type("vg1\r");          // load and show the replay: it waits on the first step
    EXPECT_FALSE(play());
    EXPECT_EQ(panel(18), "Hit SPACE/ESC..");
    EXPECT_EQ(panel(20), ":D3");
    testscreen::removeall(dir);
}

TEST_F(Loop, AKeyDuringAutoPlayStopsIt) {
    kx::timepermove = 0;
    kx::iqcutoff = 5;
    kx::bookflag = 0;
    h.ext(F3);
    h.key('f');   // in the command string, and does nothing
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::automode, 0);
    EXPECT_GT(kx::ngame, 0);
    EXPECT_LT(kx::ngame, 20);
}

TEST_F(Loop, PassesAfterTheEndNeverOverrunTheRecord) {
    h.setgap(1);
    h.type("6w1w");   // every piece white: nobody can move
    for (int i = 0; i < 1010; ++i) h.ext(F1);   // each press: a pass and the computer's
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::ngame, kx::kRecordSize - 1);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(panel(7), "White wins!");
    // The game still takes commands.
    h.type("8");
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::pypos, 3);
}

class MouseGame : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        screenmode(1);
    }
    // Pixel centre of a board square.
    static int px(int x) { return 8 * kx::topx + (x - 1) * 8 * kx::charx + 4 * kx::charx; }
    static int py(int y) { return kx::topy + (y - 1) * kx::chary + kx::chary / 2; }
};

TEST_F(MouseGame, LeftButtonPlaysOnTheSquareUnderThePointer) {
    h.ext(F5);
    h.mouse(1, px(4), py(3));
    h.mouse(0, px(4), py(3));
    EXPECT_FALSE(play());
    ASSERT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::mgame[1], 2148);
    EXPECT_EQ(kx::pxpos, 4);
    EXPECT_EQ(kx::pypos, 3);
    EXPECT_EQ(kx::ccolor, 1);
}

// The driver's counter stays balanced through a click: back at the visible
// level (one hide hides it, one show shows it again) while the game waits.
TEST_F(MouseGame, PointerShowsAgainAfterEveryClickMove) {
    kx::timepermove = 0;
    kx::iqcutoff = 5;
    const struct { const char* what; bool twoplayers; std::vector<std::pair<int, int>> clicks; } cases[] = {
        {"one move, two players", true, {{4, 3}}},
        {"three moves, two players", true, {{4, 3}, {3, 3}, {3, 4}}},
        {"a move the computer answers", false, {{4, 3}}},
        {"a click beside the board, then a move", true, {{12, 3}, {4, 3}}},
    };
    for (const auto& c : cases) {
        h.advance(pc::nowms() - h.now());   // the clock where the last case left it
        screenmode(1);
        if (c.twoplayers) h.ext(F5);
        for (auto [x, y] : c.clicks) {
            h.mouse(1, x > 8 ? 500 : px(x), py(y));
            h.mouse(0, x > 8 ? 500 : px(x), py(y));
        }
        EXPECT_FALSE(play()) << c.what;
        EXPECT_GE(kx::ngame, 1) << c.what;
        EXPECT_TRUE(pc::pointervisible()) << c.what;
        kx::hidemouse();
        EXPECT_FALSE(pc::pointervisible()) << c.what;
        kx::showmouse();
        EXPECT_TRUE(pc::pointervisible()) << c.what;
    }
}

TEST_F(MouseGame, MenuPickActsAsItsKeyAndQuitLeavesAtOnce) {
    const int itemy = [](int j) { return j * kx::chrsize + kx::chrsize / 2; }(3);   // Computer Go
    kx::timepermove = 0;
    kx::iqcutoff = 5;
    h.mouse(2, 40, itemy);
    h.mouse(0, 40, itemy);
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::ngame, 1);   // the computer moved for black
    EXPECT_EQ(kx::ccolor, 1);

    const int quity = 10 * kx::chrsize + kx::chrsize / 2;
    h.mouse(2, 40, quity);
    h.mouse(0, 40, quity);
    h.key('8');
    EXPECT_TRUE(play());
    EXPECT_EQ(kx::cmdkey, 'q');
    EXPECT_EQ(kx::pypos, 4);
}

// A menu pick does not read the keyboard, so auto-play goes on through it:
// the Help item then meets the key already turned into F2, and the computer
// plays on instead of showing the help pages.
TEST_F(MouseGame, MenuHelpDuringAutoPlayLetsTheComputerPlayOn) {
    const int helpy = 1 * kx::chrsize + kx::chrsize / 2;
    kx::timepermove = 0;
    kx::iqcutoff = 5;
    kx::bookflag = 0;
    h.setgap(1000);   // pressed during the first move, released once the menu is up
    h.setidlelimit(600000);   // the rest of the game: each move flashes
    h.ext(F3);
    h.mouse(2, 40, helpy);
    h.mouse(0, 40, helpy);
    EXPECT_FALSE(play());
    EXPECT_EQ(testscreen::all().find("Reversi is traditionally played"), std::string::npos);
    EXPECT_EQ(kx::automode, 0);
    kx::countpieces();
    EXPECT_TRUE(kx::nwhite + kx::nblack >= kx::nempty || kx::npass > 1) << kx::ngame;
}

TEST_F(MouseGame, MenuReleasedOutsideItDoesNothing) {
    kx::timepermove = 0;
    kx::iqcutoff = 5;
    const int itemy = 3 * kx::chrsize + kx::chrsize / 2;   // Computer Go
    h.mouse(2, 40, itemy);
    h.mouse(2, 400, itemy);
    h.mouse(0, 400, itemy);
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(kx::cmdkey, 0);
}

// Pictures of a game for a person to look at, in build/screenshots.
TEST_F(Loop, ScreenshotsOfAGameInEachModeAndOfThePopUpMenu) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(KESTRIX_BUILD_DIR) / "screenshots";
    fs::create_directories(dir);
    std::vector<Step> steps = firstsquaregame();
    steps.resize(12);
    const struct { int mode; const char* name; } modes[] = {
        {-1, "game-text.png"}, {0, "game-cga.png"}, {1, "game-ega.png"}};
    for (const auto& m : modes) {
        screenmode(m.mode);
        h.ext(F5);
        int x = 4, y = 4;
        for (const Step& s : steps) {
            walk(x, y, s.x, s.y);
            h.key('\r');
            x = s.x;
            y = s.y;
        }
        h.key('8');
        EXPECT_FALSE(play());
        EXPECT_EQ(kx::ngame, 12) << m.name;
        EXPECT_TRUE(h.screenshot((dir / m.name).string())) << m.name;
    }
    screenmode(1);
    h.mouse(2, 40, 5 * kx::chrsize + 4);   // held over "Undo Move"
    EXPECT_FALSE(play());
    EXPECT_EQ(pc::textrow(5).substr(1, 12), "* Undo Move ");
    EXPECT_TRUE(h.screenshot((dir / "menu-ega.png").string()));
}

}  // namespace
