#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/gtp.h"
#include "game/gtpparse.h"
#include "engine/book.h"
#include "engine/search.h"
#include "game/start.h"
#include "rules/board.h"

namespace {

using kx::GtpLine;
using kx::GtpSplit;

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
        {std::string("na\0me", 5), GtpLine::Junk, "", "", {}},
        {"name \xff", GtpLine::Junk, "", "", {}},
        {"\xc0\xaf", GtpLine::Junk, "", "", {}},          // over-long form
        {"\xe2\x82", GtpLine::Junk, "", "", {}},          // cut short
        {"\xed\xa0\x80", GtpLine::Junk, "", "", {}},      // a surrogate
        {"\xf4\x90\x80\x80", GtpLine::Junk, "", "", {}},  // beyond U+10FFFF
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

TEST(GtpSession, JunkOrAnOverlongLineEndsTheSession) {
    struct Case { std::string input; };
    const Case cases[] = {
        {"name\n" + std::string("\x00\x01\x02\xfe\n", 5) + "name\n"},
        {"name\n\x89PNG\r\n\x1a\nname\n"},
        {"name\n" + std::string(kx::kGtpMaxLine + 10, 'a') + "\nname\n"},
        {"name\n" + std::string(3 * kx::kGtpMaxLine, ' ')},
    };
    for (const Case& c : cases) {
        int rc = -1;
        EXPECT_EQ(session(c.input, &rc), "= KESTRIX\n\n");
        EXPECT_EQ(rc, 1);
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

}  // namespace
