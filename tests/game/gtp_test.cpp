#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/gtp.h"
#include "game/gtpparse.h"
#include "engine/book.h"
#include "engine/search.h"
#include "game/start.h"
#include "engine/timing.h"
#include "rules/board.h"
#include "rules/record.h"
#include "game/panel.h"
#include "platform/quiet.h"
#include "rules/moves.h"
#include "session.h"

namespace {

using kx::GtpLine;
using kx::GtpSplit;

// One command through the engine; its answer without the closing blank line.
std::string gtp(const std::string& line) {
    kx::GtpCommand cmd;
    EXPECT_EQ(kx::gtpparse(line, cmd), GtpLine::Command) << line;
    bool quit = false;
    std::string r = kx::gtpcommand(cmd, quit);
    EXPECT_GE(r.size(), 3u);
    EXPECT_EQ(r.substr(r.size() - 2), "\n\n") << line;
    return r.substr(0, r.size() - 2);
}

int16_t& square(int x, int y) { return kx::board[y * kx::bmult + x]; }

// An 8 x 8 set-up position: black A1, white B1, white to move. White has no
// move; black has C1, which wipes white out.
void whitecannotmove() {
    ASSERT_EQ(gtp("boardsize 8"), "=");
    for (int y = 1; y <= 8; y++)
        for (int x = 1; x <= 8; x++) square(x, y) = 0;
    square(1, 1) = 2;
    square(2, 1) = 1;
    kx::ccolor = 1;
    kx::saveinitbrd();
    kx::initcolor = 1;
    kx::fullgame = 0;
    kx::ngame = 0;
}

// Runs a whole session on the given input; returns the responses.
std::string session(const std::string& input, int* status = nullptr) {
    FILE* in = std::tmpfile();
    FILE* out = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::fflush(in);
    std::rewind(in);
    int rc = kx::gtpsession(fileno(in), fileno(out));
    if (status) *status = rc;
    std::string s;
    std::rewind(out);
    char b[4096];
    std::size_t n;
    while ((n = std::fread(b, 1, sizeof b, out)) > 0) s.append(b, n);
    std::fclose(in);
    std::fclose(out);
    return s;
}

TEST(GtpParse, LinesAsTheProtocolPreprocessesThem) {
    struct Case {
        std::string line;
        GtpLine kind;
        std::string id, name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"play b d3", GtpLine::Command, "", "play", {"b", "d3"}},
        {"   play   b   d3  ", GtpLine::Command, "", "play", {"b", "d3"}},
        {"\tknown_command\tplay", GtpLine::Command, "", "known_command", {"play"}},
        {"12 genmove w", GtpLine::Command, "12", "genmove", {"w"}},
        {"007 name", GtpLine::Command, "007", "name", {}},
        {"5", GtpLine::Command, "5", "", {}},
        {"name\r", GtpLine::Command, "", "name", {}},
        {"pl\x01\x1b" "ay w c4", GtpLine::Command, "", "play", {"w", "c4"}},
        {"play b d3 # and a comment", GtpLine::Command, "", "play", {"b", "d3"}},
        {"1a name", GtpLine::Command, "", "1a", {"name"}},
        {"", GtpLine::Blank, "", "", {}},
        {"   \t \r", GtpLine::Blank, "", "", {}},
        {"# only a comment", GtpLine::Blank, "", "", {}},
        {"# caf\xc3\xa9 \xe2\x82\xac", GtpLine::Blank, "", "", {}},
        {std::string("na\0me", 5), GtpLine::Command, "", "name", {}},   // NUL is a control character
        {std::string("\0", 1), GtpLine::Blank, "", "", {}},
        {"name \xff", GtpLine::Command, "", "name", {"\xff"}},         // not text: still a word
        {"\xc0\xaf", GtpLine::Command, "", "\xc0\xaf", {}},
        {"# caf\xe9 \xff\xfe", GtpLine::Blank, "", "", {}},          // a comment is dropped whole
        {"3 play b d3 #\xff\x00", GtpLine::Command, "3", "play", {"b", "d3"}},
    };
    for (const Case& c : cases) {
        kx::GtpCommand cmd;
        cmd.name = "stale";
        EXPECT_EQ(kx::gtpparse(c.line, cmd), c.kind) << c.line;
        if (c.kind != GtpLine::Command) continue;
        EXPECT_EQ(cmd.id, c.id) << c.line;
        EXPECT_EQ(cmd.name, c.name) << c.line;
        EXPECT_EQ(cmd.args, c.args) << c.line;
    }
}

TEST(GtpParse, SplitFindsLinesAndRefusesOverlongOnes) {
    std::size_t len = 99;
    EXPECT_EQ(kx::gtpsplit("name\nquit\n", len), GtpSplit::Line);
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(kx::gtpsplit("\n", len), GtpSplit::Line);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(kx::gtpsplit("genmove b", len), GtpSplit::Partial);
    EXPECT_EQ(kx::gtpsplit("", len), GtpSplit::Partial);

    std::string longest(kx::kGtpMaxLine - 1, 'x');
    EXPECT_EQ(kx::gtpsplit(longest + "\n", len), GtpSplit::Line);
    EXPECT_EQ(len, kx::kGtpMaxLine - 1);
    EXPECT_EQ(kx::gtpsplit(longest, len), GtpSplit::Partial);
    EXPECT_EQ(kx::gtpsplit(longest + "x", len), GtpSplit::TooLong);
    EXPECT_EQ(kx::gtpsplit(longest + "x\n", len), GtpSplit::TooLong);
}

TEST(GtpSession, AnswersCarryTheIdAndEndWithABlankLine) {
    std::string out = session(
        "protocol_version\n"
        "7 name\n"
        "# a comment gets no answer\n"
        "\n"
        "8 known_command genmove\n"
        "known_command frobnicate\n"
        "9 frobnicate\n"
        "quit\n"
        "name\n");
    EXPECT_EQ(out,
              "= 2\n\n"
              "=7 KESTRIX\n\n"
              "=8 true\n\n"
              "= false\n\n"
              "?9 unknown command\n\n"
              "=\n\n");
}

TEST(GtpSession, ListedCommandsAreAllKnown) {
    bool quit = false;
    kx::GtpCommand list;
    list.name = "list_commands";
    std::string out = kx::gtpcommand(list, quit);
    ASSERT_EQ(out.substr(0, 2), "= ");
    ASSERT_EQ(out.substr(out.size() - 2), "\n\n");
    std::string body = out.substr(2, out.size() - 4);
    int n = 0;
    for (std::size_t p = 0; p <= body.size();) {
        std::size_t e = body.find('\n', p);
        if (e == std::string::npos) e = body.size();
        kx::GtpCommand k;
        k.name = "known_command";
        k.args = {body.substr(p, e - p)};
        EXPECT_EQ(kx::gtpcommand(k, quit), "= true\n\n") << k.args[0];
        n++;
        p = e + 1;
    }
    EXPECT_GE(n, 23);
    EXPECT_FALSE(quit);
}

TEST(GtpSession, EndOfInputEndsCleanlyAndDropsACutLine) {
    int rc = -1;
    EXPECT_EQ(session("name\ngenmove b", &rc), "= KESTRIX\n\n");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(session("", &rc), "");
    EXPECT_EQ(rc, 0);
}

// What is not a command gets an error and the session goes on, a line too
// long for any controller too.
TEST(GtpSession, OddBytesGetAnAnswerAndTheSessionGoesOn) {
    struct Case { std::string input, out; int status; };
    const Case cases[] = {
        {"name\n" + std::string("\x00\x01\x02\xfe\n", 5) + "name\n",
         "= KESTRIX\n\n? unknown command\n\n= KESTRIX\n\n", 0},
        {"name # caf\xe9\nname\n", "= KESTRIX\n\n= KESTRIX\n\n", 0},
        {std::string("1 na\0me\n2 play b \xff\xfe\n", 20) + "3 boardsize 8\x7f\n",
         "=1 KESTRIX\n\n?2 syntax error\n\n=3\n\n", 0},
        {"\x89PNG\r\n\x1a\nname\n", "? unknown command\n\n= KESTRIX\n\n", 0},
        {"name\n" + std::string(kx::kGtpMaxLine + 10, 'a') + "\nname\n",
         "= KESTRIX\n\n? line too long\n\n= KESTRIX\n\n", 0},
        {"name\n" + std::string(3 * kx::kGtpMaxLine, ' '), "= KESTRIX\n\n", 0},
    };
    for (const Case& c : cases) {
        int rc = -1;
        EXPECT_EQ(session(c.input, &rc), c.out) << c.input;
        EXPECT_EQ(rc, c.status) << c.input;
    }
}

// A line of kGtpMaxLine bytes or more is answered with the id its first word
// gives, skipped to its end, and the next command is read as usual; one that
// holds no word before a comment is a blank line, answered by nothing.
TEST(GtpSession, ALineTooLongIsAnsweredAndSkipped) {
    const std::string many(5000, 'x');
    const struct {
        const char* what;
        std::string line;
        std::string answer;
    } cases[] = {
        {"a word", "play b " + many, "? line too long\n\n"},
        {"an id", "12 play b " + many, "?12 line too long\n\n"},
        {"an id after tabs, a control byte in it", "\t 1\x01" "3\tgenmove " + many, "?13 line too long\n\n"},
        {"an id and nothing after it", "7" + std::string(5000, ' '), "?7 line too long\n\n"},
        {"digits too many to be an id", std::string(5000, '9'), "? line too long\n\n"},
        {"the longest line taken", std::string(kx::kGtpMaxLine - 5, ' ') + "name", "= KESTRIX\n\n"},
        {"one byte more", std::string(kx::kGtpMaxLine - 4, ' ') + "name", "? line too long\n\n"},
        {"white space", std::string(5000, ' '), ""},
        {"a comment", "# " + many, ""},
        {"a comment after spaces", std::string(4500, ' ') + "#" + many, ""},
    };
    for (const auto& c : cases) {
        int rc = -1;
        EXPECT_EQ(session("1 name\n" + c.line + "\n2 boardsize 6\n3 name\nquit\n", &rc),
                  "=1 KESTRIX\n\n" + c.answer + "=2\n\n=3 KESTRIX\n\n=\n\n")
            << c.what;
        EXPECT_EQ(rc, 0) << c.what;
    }
}

// Wrong arguments get protocol errors that leave the session going; none of
// these needs a legal move to be found.
TEST(GtpSession, MalformedArgumentsAreErrors) {
    struct Case { const char* line; const char* answer; };
    const Case cases[] = {
        {"boardsize", "? syntax error"},
        {"boardsize eight", "? syntax error"},
        {"boardsize -8", "? syntax error"},
        {"boardsize 3", "? unacceptable size"},
        {"boardsize 20", "? unacceptable size"},
        {"boardsize 99999999999999999999", "? syntax error"},
        {"komi", "? syntax error"},
        {"komi x", "? syntax error"},
        {"komi 6.5", "="},
        {"play", "? syntax error"},
        {"play b", "? syntax error"},
        {"play red d3", "? syntax error"},
        {"play b 3d", "? syntax error"},
        {"play b d0", "? syntax error"},
        {"play b d", "? syntax error"},
        {"play b d3 e4", "? syntax error"},
        {"play b j3", "? illegal move"},
        {"play b d9", "? illegal move"},
        {"play b d4", "? illegal move"},   // occupied
        {"genmove", "? syntax error"},
        {"genmove purple", "? syntax error"},
        {"known_command", "? syntax error"},
        {"set_game Go", "? unsupported game"},
        {"set_game Othello", "="},
        {"list_games", "= Othello"},
        {"time_settings 10 5", "? syntax error"},
        {"time_settings a 5 1", "? syntax error"},
        {"time_settings 300 0 0", "="},
        {"time_settings 0 1.5 1", "="},
        {"time_left b 10", "? syntax error"},
        {"time_left x 10 0", "? syntax error"},
        {"time_left b 10 0", "="},
        {"kestrix-corner 16", "? syntax error"},
        {"kestrix-lose 2", "? syntax error"},
        {"kestrix-time 1000000", "? syntax error"},
        {"kestrix-iq 150", "? syntax error"},
        {"kestrix-iq", "? syntax error"},
        {"kestrix-set debugflag 1", "? debugflag waits for a key: not here"},
        {"kestrix-set sillyflag 1", "? unknown setting"},
        {"kestrix-set randflag 2", "? syntax error"},
        {"kestrix-set randflag", "? syntax error"},
        {"undo", "? cannot undo"},
        {"Name", "? unknown command"},
        {"name", "= KESTRIX"},
    };
    std::string input, expected;
    for (const Case& c : cases) {
        input += std::string(c.line) + "\n";
        expected += std::string(c.answer) + "\n\n";
    }
    EXPECT_EQ(session(input), expected);
}

TEST(GtpSession, ExtensionsChangeTheSettings) {
    session("kestrix-time 7\nkestrix-iq 35\nkestrix-lose 1\n"
            "kestrix-set randflag 0\nkestrix-set oddbits 1\nkestrix-set bookflag 0\n");
    EXPECT_EQ(kx::timepermove, 7);
    EXPECT_EQ(kx::iqcutoff, 35);
    EXPECT_EQ(kx::losemode, 1);
    EXPECT_EQ(kx::randflag, 0);
    EXPECT_EQ(kx::oddbits, 1);
    EXPECT_EQ(kx::bookflag, 0);
    // A time of 0 sets the strength back to IQ 10, as the time keys do.
    session("kestrix-time 0\n");
    EXPECT_EQ(kx::timepermove, 0);
    EXPECT_EQ(kx::iqcutoff, 10);
    session("kestrix-iq 50\nkestrix-set randflag 1\nkestrix-lose 0\nboardsize 6\n");
    EXPECT_EQ(kx::iqcutoff, 50);
    EXPECT_EQ(kx::randflag, 1);
    EXPECT_EQ(kx::losemode, 0);
    EXPECT_EQ(kx::boardx, 6);
    EXPECT_EQ(kx::boardy, 6);
    EXPECT_EQ(kx::bmult, 8);
    session("kestrix-corner 3\n");
    EXPECT_EQ(kx::cornmode, 3);
}

TEST(GtpGame, PlayRecordsTheMoveAndTurnsTheSideToMove) {
    ASSERT_EQ(gtp("boardsize 8"), "=");
    EXPECT_EQ(gtp("play B D3"), "=");
    EXPECT_EQ(square(4, 3), 2);
    EXPECT_EQ(square(4, 4), 2);
    EXPECT_EQ(kx::ccolor, 1);
    ASSERT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::mgame[1], 4 + 32 * 3 + 1024 * 2);
    EXPECT_EQ(gtp("final_score"), "= B+3");
    EXPECT_EQ(gtp("kestrix-lose 1"), "=");   // the side with fewer pieces wins
    EXPECT_EQ(gtp("final_score"), "= W+3");
    EXPECT_EQ(gtp("kestrix-lose 0"), "=");

    struct Case { const char* line; const char* answer; };
    const Case refused[] = {
        {"play black c4", "? wrong color"},   // white is to move and can
        {"genmove b", "? wrong color"},
        {"play w d3", "? illegal move"},      // occupied
        {"play w a1", "? illegal move"},      // captures nothing
        {"play w pass", "? illegal move"},    // white has moves
    };
    for (const Case& c : refused) EXPECT_EQ(gtp(c.line), c.answer) << c.line;
    EXPECT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::ccolor, 1);

    EXPECT_EQ(gtp("play white c3"), "=");
    EXPECT_EQ(square(3, 3), 1);
    EXPECT_EQ(square(4, 4), 1);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(gtp("final_score"), "= 0");
}

TEST(GtpGame, GenmovePlaysTheComputersMoveForTheSideToMove) {
    ASSERT_EQ(gtp("boardsize 8"), "=");
    ASSERT_EQ(gtp("kestrix-time 0"), "=");
    ASSERT_EQ(gtp("kestrix-iq 20"), "=");
    std::string r = gtp("genmove black");
    const std::string legal[] = {"= D3", "= C4", "= F5", "= E6"};
    EXPECT_NE(std::find(std::begin(legal), std::end(legal), r), std::end(legal)) << r;
    EXPECT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::ccolor, 1);
    int x = r[2] - 'A' + 1, y = r[3] - '0';
    EXPECT_EQ(square(x, y), 2);
    EXPECT_EQ(kx::mgame[1], x + 32 * y + 1024 * 2);

    r = gtp("genmove w");
    ASSERT_EQ(r.substr(0, 2), "= ");
    EXPECT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(square(r[2] - 'A' + 1, r[3] - '0'), 1);

    EXPECT_EQ(gtp("undo"), "=");
    EXPECT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::ccolor, 1);
    EXPECT_EQ(gtp("undo"), "=");
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(square(4, 4), 1);
    EXPECT_EQ(square(5, 4), 2);
    EXPECT_EQ(gtp("undo"), "? cannot undo");
}

TEST(GtpGame, AColourOutOfTurnStandsForAPassOfASideThatCannotMove) {
    whitecannotmove();
    EXPECT_EQ(gtp("play b pass"), "? illegal move");  // black has a move...
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(gtp("play b d5"), "? illegal move");    // ...nothing recorded
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(kx::ccolor, 1);

    EXPECT_EQ(gtp("play b c1"), "=");
    ASSERT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::mgame[1], 1024);                     // white's pass
    EXPECT_EQ(kx::mgame[2], 3 + 32 + 2048);
    EXPECT_EQ(square(2, 1), 2);

    // White is wiped out: the game is over, and genmove passes for either
    // side without recording anything.
    EXPECT_EQ(gtp("genmove w"), "= pass");
    EXPECT_EQ(gtp("genmove b"), "= pass");
    EXPECT_EQ(kx::ngame, 2);
    EXPECT_EQ(gtp("final_score"), "= B+3");

    // The two passes at the end count as genmoves: each undo takes back one.
    EXPECT_EQ(gtp("undo"), "=");
    EXPECT_EQ(gtp("undo"), "=");
    EXPECT_EQ(square(2, 1), 2);
    // Then black's play, and with it the pass that it stood for.
    EXPECT_EQ(gtp("undo"), "=");
    EXPECT_EQ(square(3, 1), 0);
    EXPECT_EQ(square(2, 1), 1);
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(kx::ccolor, 1);
    EXPECT_EQ(gtp("undo"), "? cannot undo");
}

// Sessions with passes, each undone command by command: after every undo the
// engine's board is the one that the commands still standing give in a fresh
// game, as the controller sees it. The 4 x 4 game has a black pass and, in
// mid-game, a white pass; the game fills the board and genmove then answers
// pass without recording anything.
TEST(GtpGame, UndoTakesBackExactlyOneCommandAcrossPasses) {
    const std::vector<std::string> game = {
        "play b b1", "play w a1", "play b a2", "play w c1", "play b d1", "play w a3",
        "play b a4", "play w d3"};
    std::vector<std::vector<std::string>> sessions;
    std::vector<std::string> told = game, omitted = game, asked = game;
    for (const char* c : {"play b pass", "play w b4", "play b c4", "play w pass", "play b d2", "play w d4"})
        told.push_back(c);
    for (const char* c : {"play w b4", "play b c4", "play b d2", "play w d4"}) omitted.push_back(c);
    for (const char* c : {"play b pass", "play w b4", "play b c4", "genmove w", "genmove b", "genmove w",
                          "genmove b", "genmove w"})
        asked.push_back(c);
    sessions = {told, omitted, asked};
    told.push_back("genmove b");
    told.push_back("genmove w");
    sessions.push_back(told);

    pc::usequiet();   // as the engine runs: no waits for the flashes
    ASSERT_EQ(gtp("kestrix-time 0"), "=");
    ASSERT_EQ(gtp("kestrix-iq 20"), "=");
    for (const auto& cmds : sessions) {
        // The boards the controller expects, with each genmove's answer
        // played in as the controller records it.
        ASSERT_EQ(gtp("boardsize 4"), "=");
        std::vector<std::string> plays;
        for (const std::string& c : cmds) {
            std::string r = gtp(c);
            ASSERT_EQ(r.substr(0, 1), "=") << c << ": " << r;
            if (c.rfind("genmove", 0) == 0) {
                plays.push_back(r == "= pass" && gtp("showboard").find("game over") != std::string::npos
                                    ? ""
                                    : "play " + c.substr(8) + " " + r.substr(2));
            } else {
                plays.push_back(c);
            }
        }
        std::vector<std::string> boards;
        for (std::size_t k = 0; k <= plays.size(); k++) {
            ASSERT_EQ(gtp("boardsize 4"), "=");
            for (std::size_t i = 0; i < k; i++)
                if (!plays[i].empty()) {
                    ASSERT_EQ(gtp(plays[i]), "=") << plays[i];
                }
            boards.push_back(gtp("showboard"));
        }

        ASSERT_EQ(gtp("boardsize 4"), "=");
        for (const std::string& c : cmds) ASSERT_EQ(gtp(c).substr(0, 1), "=") << c;
        EXPECT_EQ(gtp("showboard"), boards.back());
        for (std::size_t k = cmds.size(); k-- > 0;) {
            ASSERT_EQ(gtp("undo"), "=") << k;
            EXPECT_EQ(gtp("showboard"), boards[k]) << "after undoing " << cmds[k] << " (command " << k << ")";
        }
        EXPECT_EQ(gtp("undo"), "? cannot undo");
        // And the game plays on from there as before.
        EXPECT_EQ(gtp("play b b1"), "=");
    }
}

TEST(GtpGame, PassesAreTakenOnlyFromASideWithoutMoves) {
    whitecannotmove();
    EXPECT_EQ(gtp("play w pass"), "=");
    ASSERT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::mgame[1], 1024);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(gtp("play b pass"), "? illegal move");

    whitecannotmove();
    ASSERT_EQ(gtp("kestrix-time 0"), "=");
    std::string r = gtp("genmove b");                 // white passes first
    EXPECT_EQ(r, "= C1");
    ASSERT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::mgame[1], 1024);

    // The computer passes by itself for a side with no move.
    whitecannotmove();
    EXPECT_EQ(gtp("genmove w"), "= pass");
    ASSERT_EQ(kx::ngame, 1);
    EXPECT_EQ(kx::mgame[1], 1024);
    EXPECT_EQ(kx::ccolor, 2);
}

TEST(GtpGame, BoardsAndShapes) {
    ASSERT_EQ(gtp("boardsize 19"), "=");
    std::string b = gtp("showboard");
    EXPECT_NE(b.find("A B C D E F G H I J K L M N O P Q R S\n"), std::string::npos) << b;
    EXPECT_NE(b.find("19 . . ."), std::string::npos) << b;
    EXPECT_EQ(gtp("play b s19"), "? illegal move");
    EXPECT_EQ(gtp("play b t19"), "? illegal move");
    EXPECT_EQ(gtp("play b k10"), "=");   // I is a column: K is the eleventh
    EXPECT_EQ(square(11, 10), 2);
    EXPECT_EQ(square(10, 10), 2);

    ASSERT_EQ(gtp("boardsize 8"), "=");
    ASSERT_EQ(gtp("kestrix-corner 3"), "=");
    b = gtp("showboard");
    EXPECT_NE(b.find(" 1 # # . . . . # #"), std::string::npos) << b;
    EXPECT_NE(b.find(" 2 # . . . . . . #"), std::string::npos) << b;
    EXPECT_EQ(kx::nempty, 52);

    // Shape 3 on 4 x 4 leaves only the four starting squares: over at once.
    ASSERT_EQ(gtp("boardsize 4"), "=");
    EXPECT_EQ(kx::nempty, 4);
    EXPECT_EQ(gtp("genmove b"), "= pass");
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(gtp("final_score"), "= 0");
    EXPECT_NE(gtp("showboard").find("game over"), std::string::npos);
}

TEST(GtpGame, ClocksBecomeATimePerMove) {
    struct Case { const char* settings; const char* left; int32_t time; int16_t iq; };
    const Case cases[] = {
        {"time_settings 0 9 1", nullptr, 3, 50},            // 9 s a move: a third of it
        {"time_settings 0 30 5", nullptr, 2, 50},           // 6 s a move
        {"time_settings 0 2 1", nullptr, 0, 10},            // too short: fixed strength
        {"time_settings 300 0 0", "time_left b 300 0", 3, 50},   // 10 s for each of 30 moves
        {"time_settings 300 0 0", "time_left b 90 0", 1, 50},
        {"time_settings 300 60 6", "time_left b 60 4", 5, 50},   // byo-yomi: 15 s a move
        {"time_settings 300 60 6", "time_left b 0 0", 3, 50},    // main time gone: 10 s
        {"time_settings 0 5 0", nullptr, 7, 50},            // no limits: left as it was
    };
    for (const Case& c : cases) {
        ASSERT_EQ(gtp("boardsize 8"), "=");
        ASSERT_EQ(gtp("kestrix-time 7"), "=");
        ASSERT_EQ(gtp("kestrix-iq 50"), "=");
        ASSERT_EQ(gtp(c.settings), "=");
        if (c.left) {
            ASSERT_EQ(gtp(c.left), "=");
        }
        EXPECT_EQ(kx::timepermove, c.time) << c.settings;
        EXPECT_EQ(kx::iqcutoff, c.iq) << c.settings;
    }

    // genmove goes by the clock of the colour it plays. An explicit time
    // per move ends the clocks.
    ASSERT_EQ(gtp("boardsize 8"), "=");
    ASSERT_EQ(gtp("time_settings 300 0 0"), "=");
    ASSERT_EQ(gtp("time_left b 90 0"), "=");
    ASSERT_EQ(gtp("time_left w 600 0"), "=");
    EXPECT_EQ(kx::timepermove, 6);
    ASSERT_EQ(gtp("genmove b").substr(0, 2), "= ");
    EXPECT_EQ(kx::timepermove, 1);
    ASSERT_EQ(gtp("kestrix-time 0"), "=");
    ASSERT_EQ(gtp("time_left w 600 0"), "=");
    EXPECT_EQ(kx::timepermove, 0);
}

// ---------------------------------------------------------------- the game loop

// The legal squares of the side to move, in row order.
std::vector<std::pair<int, int>> legalsquares() {
    std::vector<std::pair<int, int>> out;
    for (int y = 1; y <= kx::boardy; y++)
        for (int x = 1; x <= kx::boardx; x++) {
            if (square(x, y) != 0) continue;
            kx::cxpos = static_cast<int16_t>(x);
            kx::cypos = static_cast<int16_t>(y);
            kx::tpos = static_cast<int16_t>(y * kx::bmult + x);
            kx::execmove = 0;
            kx::fevalpos();
            if (kx::islegal) out.push_back({x, y});
        }
    return out;
}

// An opening of n plies picked by seed, played with the rules alone.
std::vector<std::pair<int, int>> opening(int size, int n, unsigned seed) {
    kx::boardx = kx::boardy = static_cast<int16_t>(size);
    kx::bmult = static_cast<int16_t>(size + 2);
    kx::newboard();
    std::vector<std::pair<int, int>> plies;
    for (int i = 0; i < n; i++) {
        auto moves = legalsquares();
        if (moves.empty()) break;
        seed = seed * 1103515245u + 12345u;
        auto [x, y] = moves[(seed >> 16) % moves.size()];
        kx::cxpos = static_cast<int16_t>(x);
        kx::cypos = static_cast<int16_t>(y);
        kx::putpiece(x, y, kx::ccolor, 0);
        kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
        plies.push_back({x, y});
    }
    return plies;
}

// The record without the passes the two ways of ending leave behind.
std::vector<int16_t> played() {
    int n = kx::ngame;
    while (n > 0 && (kx::mgame[n] & 1023) == 0) n--;
    return std::vector<int16_t>(kx::mgame + 1, kx::mgame + 1 + n);
}

class GtpAndLoop : public kxtest::Session {};

// The same games played out by the computer through the game loop (two
// players enter the opening, then auto-play) and through genmove after
// plays: every move the same, the first one after the plays included.
TEST_F(GtpAndLoop, GenmovePlaysAsTheGameLoopsComputerTurn) {
    // Every size, two openings each (none on the standard board, which the
    // book answers), the strength lower as the board grows.
    struct Case { int size, plies; unsigned seed; int16_t iq; };
    std::vector<Case> cases;
    for (int size = 4; size <= 19; size++)
        for (unsigned k = 0; k < 2; k++)
            cases.push_back({size, size == 8 && k == 0 ? 0 : static_cast<int>(2 + (size + 3 * k) % 11),
                             static_cast<unsigned>(size * 7 + k), static_cast<int16_t>(size <= 8 ? 30 : size <= 12 ? 15 : 5)});
    kx::randflag = 0;
    kx::timepermove = 0;
    kx::cornmode = 0;
    for (const Case& c : cases) {
        const auto plies = opening(c.size, c.plies, c.seed);
        kx::iqcutoff = c.iq;

        h.setidlelimit(3600 * 1000);   // the computer's moves wait for their flashes
        screenmode(-1);
        kx::boardx = kx::boardy = static_cast<int16_t>(c.size);
        kx::bmult = static_cast<int16_t>(c.size + 2);
        kx::initsprites(0);
        h.ext(kxtest::F5);
        int cx = c.size / 2, cy = c.size / 2;
        for (auto [x, y] : plies) {
            walk(cx, cy, x, y);
            h.key('\r');
            cx = x;
            cy = y;
        }
        h.ext(kxtest::F3);
        EXPECT_FALSE(play());
        const std::vector<int16_t> loop = played();
        ASSERT_GT(loop.size(), plies.size()) << c.size;
        h.setidlelimit(int64_t{1} << 40);   // the computer's clicks wait on no script

        ASSERT_EQ(gtp("boardsize " + std::to_string(c.size)), "=");
        ASSERT_EQ(gtp("kestrix-iq " + std::to_string(c.iq)), "=");
        for (auto [x, y] : plies) {
            std::string v(1, static_cast<char>('a' + x - 1));
            ASSERT_EQ(gtp(std::string(kx::ccolor == 2 ? "play b " : "play w ") + v + std::to_string(y)), "=");
        }
        int colour = kx::ccolor, passes = 0;
        while (passes < 2 && kx::ngame < 500) {
            std::string r = gtp(colour == 2 ? "genmove b" : "genmove w");
            ASSERT_EQ(r.substr(0, 2), "= ") << r;
            passes = r == "= pass" ? passes + 1 : 0;
            colour = 3 - colour;
        }
        EXPECT_EQ(played(), loop) << "size " << c.size << ", " << c.plies << " plies, seed " << c.seed;
    }
}

}  // namespace
