#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/listing.h"
#include "game/loop.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/record.h"
#include "ui/text.h"
#include "testscreen.h"

namespace {

using namespace kx;

int entry(int x, int y, int colour) { return x + 32 * y + 1024 * colour; }

void game(int size, std::vector<int> entries, const char* note) {
    boardx = boardy = static_cast<int16_t>(size);
    bmult = static_cast<int16_t>(size + 2);
    cornmode = 0;
    newboard();
    fullgame = 1;
    ngame = 0;
    for (int e : entries) mgame[++ngame] = static_cast<int16_t>(e);
    std::strcpy(gamenote, note);
}

const std::vector<int> kExample = {entry(4, 3, 2), entry(3, 5, 1)};

using testscreen::row;

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The printer writes to a file in the current folder when there is no
// spooler. Each printing test has a folder of its own, made by its first
// call (the test starts in the folder it was run from); each call empties
// the file.
std::string printerfile() {
    static std::vector<std::string> dirs;
    if (dirs.empty()) std::atexit([] {
        for (const std::string& d : dirs) testscreen::removeall(d);
    });
    char here[4096];
    if (dirs.empty() || !getcwd(here, sizeof here) || dirs.back() != here) {
        dirs.push_back(testscreen::scratchdir());
        if (chdir(dirs.back().c_str()) != 0) return "";
    }
    setenv("PATH", dirs.back().c_str(), 1);
    const std::string dest = pc::printerdest();
    unlink(dest.c_str());
    return dest;
}

std::string printed(const std::string& dest) {
    pc::printerclose();
    const auto bytes = testscreen::readfile(dest);
    return std::string(bytes.begin(), bytes.end());
}

bool blank() { return testscreen::all().find_first_not_of(" \n") == std::string::npos; }

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        pc::setmode(3);
        h.setidlelimit(2000);
    }
    // Runs the command with the keys typed; when the keys run out while it
    // waits, the screen is left as it was at that moment.
    bool run(const std::string& keys) {
        h.type(keys);
        try {
            outputgame();
        } catch (const pc::ScriptEnd&) {
            return false;
        }
        return true;
    }
    pc::Headless h;
};

TEST_F(Listing, MoveListOnTheScreen) {
    game(8, kExample, "abc");
    // Other keys, capitals included, are passed over at both prompts.
    EXPECT_FALSE(run("xSsqDLl"));
    EXPECT_EQ(trimmed(row(1)), "Screen or Printer (s,p,ESC) ?");
    EXPECT_EQ(trimmed(row(2)), "Output moves as Diagram or List (d,l,ESC) ?");
    EXPECT_EQ(trimmed(row(3)), "");
    EXPECT_EQ(trimmed(row(4)), "abc");
    EXPECT_EQ(row(5).substr(0, 11), "D3,  C5,   ");
    EXPECT_EQ(trimmed(row(6)), "");
    EXPECT_EQ(trimmed(row(7)), "Hit SPACE...");
    EXPECT_EQ(movemode, 1);
    EXPECT_EQ(tprintflag, 0);

    // Only the space bar ends the wait; then the screen is cleared.
    EXPECT_TRUE(run("slx\r "));
    EXPECT_TRUE(blank());
    EXPECT_EQ(ngame, 2) << "the game is not changed";
}

TEST_F(Listing, DiagramCellsShowMoveNumbers) {
    game(8, kExample, "abc");
    EXPECT_FALSE(run("sd"));
    EXPECT_EQ(movemode, 0);
    EXPECT_EQ(trimmed(row(4)), "abc");
    for (int y = 1; y <= 8; ++y) {
        const std::string line = row(4 + y);
        for (int x = 1; x <= 8; ++x) {
            std::string want = " .  ";
            if (x == 4 && y == 3) want = "-1  ";
            if (x == 3 && y == 5) want = " 2  ";
            EXPECT_EQ(line.substr(4 * (x - 1), 4), want) << "cell " << x << "," << y;
        }
        EXPECT_EQ(trimmed(line.substr(32)), "");
    }
    EXPECT_EQ(trimmed(row(13)), "");
    EXPECT_EQ(trimmed(row(15)), "Hit SPACE...");
}

TEST_F(Listing, EditedStartShowsItsSquares) {
    game(8, {entry(4, 3, 2)}, "");
    saveinitbrd();
    initbrd[1 * 10 + 1] = 2;
    initbrd[2 * 10 + 2] = -4;
    initbrd[8 * 10 + 8] = 1;
    fullgame = 0;
    EXPECT_FALSE(run("sd"));
    auto cell = [](int x, int y) { return row(4 + y).substr(4 * (x - 1), 4); };
    EXPECT_EQ(cell(1, 1), " B  ");
    EXPECT_EQ(cell(2, 2), " #  ");
    EXPECT_EQ(cell(8, 8), " W  ");
    EXPECT_EQ(cell(4, 4), " W  ");
    EXPECT_EQ(cell(5, 4), " B  ");
    EXPECT_EQ(cell(4, 3), "-1  ");
    EXPECT_EQ(cell(3, 3), " .  ");
}

TEST_F(Listing, PassesInBothLists) {
    struct Case { const char* key; int size; std::vector<int> entries; const char* want; };
    const Case cases[] = {
        {"l", 8, {entry(4, 3, 2), 1024, entry(3, 5, 2)}, "D3,  Pass,C5,  "},
        // Turned the way the book keeps its lines: D3 becomes C4.
        {"n", 8, {entry(4, 3, 2), entry(3, 5, 1)}, "C4,  E3,  "},
        {"n", 8, {entry(6, 5, 2), 1024, entry(4, 6, 2)}, "C4,  Pass,E3,  "},
        {"n", 8, {entry(3, 4, 2), entry(5, 3, 1)}, "C4,  E3,  "},
        // Off the book's board the list stays as played.
        {"n", 10, {entry(4, 3, 2), entry(3, 5, 1)}, "D3,  C5,  "},
        {"l", 8, {2048, 1024}, "Pass,Pass,"},
    };
    for (const auto& c : cases) {
        game(c.size, c.entries, "");
        pc::setmode(3);
        EXPECT_FALSE(run(std::string("s") + c.key));
        EXPECT_EQ(trimmed(row(5)), trimmed(c.want)) << c.key << " " << c.want;
    }
}

TEST_F(Listing, NineteenColumnsFitTheirCells) {
    // Every square played once, in order, with a pass after each tenth move:
    // numbers run past 361 and columns to S.
    std::vector<int> entries;
    std::vector<int> number(20 * 20, 0);
    int colour = 2;
    for (int y = 1; y <= 19; ++y)
        for (int x = 1; x <= 19; ++x) {
            entries.push_back(entry(x, y, colour));
            number[y * 20 + x] = static_cast<int>(entries.size()) * (colour == 2 ? -1 : 1);
            if (entries.size() % 10 == 9) entries.push_back(1024 * (3 - colour));
            colour = 3 - colour;
        }
    game(19, entries, "big");
    ASSERT_GT(ngame, 361);

    // Listed to the printer: one line per row.
    const std::string dest = printerfile();
    EXPECT_TRUE(run("pd "));
    // The printer gets a line feed and then a carriage return at each line end.
    const std::string paper = printed(dest);
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < paper.size(); ++i) {
        if (paper[i] == '\n') {
            ASSERT_TRUE(i + 1 < paper.size() && paper[i + 1] == '\r') << "at byte " << i;
            ++i;
            lines.emplace_back();
        } else {
            lines.back() += paper[i];
        }
    }
    ASSERT_GE(lines.size(), 21u);
    EXPECT_EQ(lines[0], "big");
    for (int y = 1; y <= 19; ++y) {
        ASSERT_EQ(lines[y].size(), 76u) << "row " << y;
        for (int x = 1; x <= 19; ++x) {
            const int v = number[y * 20 + x];
            char cell[16];
            std::snprintf(cell, sizeof cell, v > 0 ? " %-3d" : "%-4d", v);
            const std::string want = cell;
            ASSERT_EQ(lines[y].substr(4 * (x - 1), 4), want) << x << "," << y;
        }
    }
    EXPECT_EQ(lines[20], "");

    // The move list names the columns A to S.
    printerfile();
    EXPECT_TRUE(run("pl "));
    const std::string text = printed(dest);
    EXPECT_EQ(text.substr(0, 5 + 15), "big\n\rA1,  B1,  C1,  ");
    EXPECT_NE(text.find("Pass,S1,  A2,  "), std::string::npos);
    EXPECT_NE(text.find("S19,  \n\r"), std::string::npos);
}

TEST_F(Listing, PrinterGetsTheListingAndTheScreenOnlyThePrompts) {
    game(8, kExample, "abc");
    const std::string dest = printerfile();
    EXPECT_FALSE(run("pl"));
    const std::string screen = testscreen::all();
    EXPECT_EQ(screen.find("abc"), std::string::npos);
    EXPECT_EQ(screen.find("D3,"), std::string::npos);
    EXPECT_EQ(trimmed(row(3)), "");
    EXPECT_EQ(trimmed(row(4)), "");
    EXPECT_EQ(row(5).find("Hit SPACE..."), 0u);
    EXPECT_NE(screen.find(dest.substr(dest.rfind('/') + 1)), std::string::npos)
        << "the screen tells where the listing went";
    EXPECT_EQ(tprintflag, 0);
    EXPECT_EQ(printed(dest), "abc\n\rD3,  C5,  \n\r");
}

// A printer file that cannot take the listing: a FIFO (which would wait for
// a reader for good), a folder of that name. The listing ends all the same
// and says that it was not printed.
TEST_F(Listing, APrinterFileThatCannotBeWrittenSaysSo) {
    const std::string dest = printerfile();
    const auto fifo = [&] { return mkfifo(dest.c_str(), 0600) == 0; };
    const auto folder = [&] { return mkdir(dest.c_str(), 0755) == 0; };
    for (const auto& make : {std::function<bool()>(fifo), std::function<bool()>(folder)}) {
        pc::printerclose();
        ASSERT_TRUE(make());
        game(8, kExample, "abc");
        pc::setmode(3);
        EXPECT_FALSE(run("pl"));
        EXPECT_EQ(row(5).find("Hit SPACE...   (could not print to "), 0u) << row(5);
        EXPECT_EQ(tprintflag, 0);
        pc::printerclose();
        ASSERT_EQ(remove(dest.c_str()), 0);
    }
    // And a file that can be written is printed to again.
    game(8, kExample, "abc");
    pc::setmode(3);
    EXPECT_FALSE(run("pl"));
    EXPECT_EQ(row(5).find("Hit SPACE...   (printed to "), 0u) << row(5);
    EXPECT_EQ(printed(dest), "abc\n\rD3,  C5,  \n\r");
}

// The current folder takes no new file (another user's, read-only): the
// listing to the printer says it failed.
TEST_F(Listing, PrintingIntoAFolderThatCannotBeWrittenSaysItFailed) {
    const std::string shut = testscreen::scratchdir();
    ASSERT_FALSE(shut.empty());
    ASSERT_EQ(chmod(shut.c_str(), 0555), 0);
    game(8, kExample, "abc");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        if (chdir(shut.c_str()) != 0) _exit(11);
        setenv("PATH", shut.c_str(), 1);   // no spooler: the file it is
        pc::setmode(3);
        h.type("pl");
        try {
            outputgame();
        } catch (const pc::ScriptEnd&) {
        }
        _exit(row(5).find("Hit SPACE...   (could not print to " + shut) == 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot give up root";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11: no folder, 12: no failure shown";
    chmod(shut.c_str(), 0755);
    testscreen::removeall(shut);
}

TEST_F(Listing, EscapeOrAnEmptyRecordListsNothing) {
    const std::string dest = printerfile();
    // Escape ends the command at once: the prompts stay on the screen until
    // the game redraws its board over them.
    struct Case { const char* keys; int prompts; };
    const Case cases[] = {{"\x1b", 1}, {"s\x1b", 2}, {"p\x1b", 2}, {"xy\x1bsd", 1}};
    for (const Case& c : cases) {
        const char* keys = c.keys;
        game(8, kExample, "abc");
        pc::setmode(3);
        EXPECT_TRUE(run(keys)) << keys;
        EXPECT_EQ(trimmed(row(1)), "Screen or Printer (s,p,ESC) ?") << keys;
        EXPECT_EQ(trimmed(row(2)), c.prompts == 2 ? "Output moves as Diagram or List (d,l,ESC) ?" : "") << keys;
        EXPECT_EQ(trimmed(row(3)), "") << keys;
        EXPECT_EQ(tprintflag, 0);
        EXPECT_FALSE(h.scriptdone() && std::strlen(keys) > 3) << "keys after Escape are left for the game";
    }
    EXPECT_EQ(printed(dest), "") << "nothing printed";

    // No record: no prompt at all, and the keys stay unread.
    game(8, {}, "abc");
    pc::setmode(3);
    h.type("sl ");
    outputgame();
    EXPECT_TRUE(blank());
    EXPECT_FALSE(h.scriptdone());
}

}  // namespace
