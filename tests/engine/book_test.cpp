/*
 * Checks the opening book from three sides: the stored table against kLines, the mirroring that
 * brings a game's first move onto C4, and the answers findbookmove gives. The tests drive the
 * engine through its globals: record sets up the board and fills mgame and ngame, the generator is
 * seeded, and findbookmove then leaves its answer in bookmove, where 0 means none. code and name
 * translate between written squares and the engine's numbers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/book.h"
#include "game/start.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"

namespace {

using namespace kx;

// The book as a player reads it; the program's table must hold exactly this.
const char* const kLines[] = {
    "E6", "C4", "D3", "F5", "C4 E3", "C4 C3",
    "C4 E3 F6 E6 F5 C5 C3 B4", "C4 E3 F4 C5 D6 F3 D3 B4", "C4 E3 F5 E6 F6 C5 C3 B4",
    "C4 E3 F6 E6 F5 C5 C3 C6", "C4 E3 F5 E6 F6 C5 C3 C6", "C4 E3 F4 C5 D6 F3 D3 C2",
    "C4 E3 F4 C5 D6 F3 E6 C3 D3 E2", "C4 E3 F4 C5 D6 E6 D3", "C4 E3 F4 C5 D6 E6 C6",
    "C4 E3 F5 E6 F6", "C4 E3 F5 E6 F4", "C4 E3 F5 E6 D3",
    "C4 C3 D3 C5 D6 F4 F5 E6 C6 D7", "C4 C3 D3 C5 F6 E3 C6 D6 E6", "C4 C3 D3 C5 B4",
    "C4 C3 D3 C5 B3 F4 B5 B4", "C4 C3 D3 C5 B3 E3 D6", "C4 C3 D3 C5 D6 F4 F5 D2 G4 D7",
    "C4 C3 D3 C5 D6 E3 F5 C6", "C4 C5 D6 E3 C6 B4",
};

// A square is row * 32 + column, with the column in the low five bits: "C4" is 4 * 32 + 3 = 131.
int code(const std::string& sq) { return std::stoi(sq.substr(1)) * 32 + (sq[0] - 'A' + 1); }

std::string name(int c) {
    if (c <= 0) return "none";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%d", 'A' + (c & 31) - 1, c / 32);
    return buf;
}

std::vector<std::string> squares(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string s; in >> s;) out.push_back(s);
    return out;
}

// A standard 8 x 8 game with the given moves in the record, black first.
void record(const std::string& moves) {
    boardx = boardy = 8;
    // The multiplier goes with the board size, 8 + 2 here; SilentWhereItDoesNotApply derives it
    // the same way for other sizes.
    bmult = 10;
    cornmode = 0;
    newboard();
    ngame = 0;
    fullgame = 1;
    int colour = 2;
    for (const auto& sq : squares(moves)) {
        // Moves are stored from index 1, with the colour added in units of 1024: black's C4 is 131
        // + 2 * 1024 = 2179. The colour then alternates between 2 and 1.
        mgame[++ngame] = static_cast<int16_t>(code(sq) + 1024 * colour);
        colour = 3 - colour;
    }
}

// How often each answer comes over many calls of one seeded generator.
std::map<std::string, int> answers(const std::string& moves, int runs, uint32_t seed) {
    record(moves);
    // Seeded once before the loop: the calls draw successive random values, yet the counts repeat
    // from run to run.
    pc::seedrandom(seed);
    std::map<std::string, int> seen;
    for (int i = 0; i < runs; ++i) {
        findbookmove();
        ++seen[name(bookmove)];
    }
    return seen;
}

TEST(Book, TableHoldsTheLinesInOrderAndEndsWithAnEmptyLine) {
    // Entries start at index 1 and a 0 closes each line. The 158 moves and 26 closing zeros
    // therefore end at p = 1 + 158 + 26 = 185.
    int p = 1, moves = 0;
    for (const char* line : kLines) {
        for (const auto& sq : squares(line)) {
            EXPECT_EQ(book[p], code(sq)) << line << " at position " << p;
            ++p;
            ++moves;
        }
        EXPECT_EQ(book[p], 0) << "line " << line << " not closed";
        ++p;
    }
    EXPECT_EQ(moves, 158);
    EXPECT_EQ(p, 185);
    for (int i = 185; i < 1000; ++i) ASSERT_EQ(book[i], 0) << i;
    EXPECT_EQ(nbook, 999);
    EXPECT_EQ(bookflag, 1);
}

TEST(Book, EveryLineIsLegalFromTheStandardStart) {
    for (const char* line : kLines) {
        boardx = boardy = 8;
        bmult = 10;
        cornmode = 0;
        newboard();
        ccolor = 2;
        for (const auto& sq : squares(line)) {
            const int c = code(sq);
            cxpos = static_cast<int16_t>(c & 31);
            cypos = static_cast<int16_t>(c / 32);
            // islegal is read straight after each putpiece, since it tells of the latest move
            // only, and the colour changes hands after every move.
            putpiece(cxpos, cypos, ccolor, 0);
            ASSERT_TRUE(islegal) << line << ": " << sq;
            ccolor = static_cast<int16_t>(3 - ccolor);
        }
    }
}

TEST(Book, ConvgameMapsEachFirstMoveOntoC4AndBack) {
    // d and xy are the expected mirrord and mirrorxy. The first swaps column and row, so E3
    // becomes C5; the second turns the board half round, so E3 becomes D6; both together give F4.
    struct Case { const char* first; int d, xy; const char* from; const char* to; };
    const Case cases[] = {
        {"C4", 0, 0, "E3", "E3"},
        {"D3", 1, 0, "E3", "C5"},
        {"D3", 1, 0, "C3", "C3"},
        {"F5", 0, 1, "E3", "D6"},
        {"F5", 0, 1, "A1", "H8"},
        {"E6", 1, 1, "E3", "F4"},
        {"E6", 1, 1, "B4", "E7"},
    };
    for (const auto& c : cases) {
        record(c.first);
        // The colour part is dropped on the way: C4 goes in as 131 + 2048 and must come out as
        // 131.
        EXPECT_EQ(convgame(code(c.first) + 2048), code("C4")) << c.first;
        EXPECT_EQ(mirrord, c.d) << c.first;
        EXPECT_EQ(mirrorxy, c.xy) << c.first;
        EXPECT_EQ(name(convgame(code(c.from) + 1024)), c.to) << c.first << " " << c.from;
        // Each mapping must undo itself, because the same function carries the game into the
        // book's orientation and the book's answer back.
        for (int y = 1; y <= 8; ++y)
            for (int x = 1; x <= 8; ++x)
                ASSERT_EQ(convgame(convgame(y * 32 + x)), y * 32 + x) << c.first;
    }
    // With no first move there is nothing to align, so squares pass unchanged and both flags must
    // be cleared from the case before.
    record("");
    EXPECT_EQ(convgame(code("F5")), code("F5"));
    EXPECT_EQ(mirrord + mirrorxy, 0);
}

TEST(Book, AnswersD3WithTheTransposedReplies) {
    // The book's E3, C3 and C5 after C4; C5 (its last line) hardly ever comes.
    auto seen = answers("D3", 2000, 7);
    EXPECT_GT(seen["C5"], 1300);
    EXPECT_GT(seen["C3"], 350);
    for (const auto& [sq, count] : seen) EXPECT_TRUE(sq == "C5" || sq == "C3" || sq == "E3") << sq;
}

TEST(Book, ChoosesAmongMatchingLinesByHalves) {
    struct Case { const char* moves; std::map<std::string, double> share; };
    // The first matching line is taken half the time, the next one half of what is left, and the
    // last takes the rest. At the start E6 gets 1/2, D3 1/8 and F5 1/16; C4 gets 1/4 from its own
    // line plus the remaining 1/16 from the later lines that begin with it. The order of kLines
    // therefore sets the odds.
    const Case cases[] = {
        {"", {{"E6", 0.5}, {"D3", 0.125}, {"F5", 0.0625}, {"C4", 0.3125}}},
        {"C4 E3 F4 C5 D6 F3", {{"D3", 0.75}, {"E6", 0.25}}},
        {"C4 E3 F4 C5 D6", {{"F3", 0.875}, {"E6", 0.125}}},
    };
    const int runs = 16000;
    for (const auto& c : cases) {
        for (uint32_t seed : {1u, 99u, 20240u}) {
            const auto seen = answers(c.moves, runs, seed);
            int total = 0;
            for (const auto& [sq, share] : c.share) {
                const auto it = seen.find(sq);
                const int count = it == seen.end() ? 0 : it->second;
                total += count;
                // For a share of one half, 16000 runs give a standard deviation of about 0.004, so
                // 0.02 leaves five deviations of room.
                EXPECT_NEAR(count / double(runs), share, 0.02) << c.moves << " -> " << sq << " seed " << seed;
            }
            // The expected squares must account for every run; a missing answer, counted as
            // "none", fails here too.
            EXPECT_EQ(total, runs) << c.moves << ": an answer outside the book";
        }
    }
}

TEST(Book, SameSeedSameAnswer) {
    record("C4 E3 F4 C5 D6 F3");
    pc::seedrandom(1);
    findbookmove();
    const int first = bookmove;
    for (int i = 0; i < 20; ++i) {
        // Seeding again before each call puts the generator back at the same point, so any
        // difference would have to come from state left by an earlier call.
        pc::seedrandom(1);
        findbookmove();
        EXPECT_EQ(bookmove, first);
    }
}

TEST(Book, SilentWhereItDoesNotApply) {
    struct Case { const char* what; int size, shape, full, lose, n; const char* moves; };
    const Case cases[] = {
        {"other size", 10, 0, 1, 0, 999, ""},
        {"small board", 6, 0, 1, 0, 999, ""},
        {"corners removed", 8, 3, 1, 0, 999, ""},
        {"edited start", 8, 0, 0, 0, 999, ""},
        {"play to lose", 8, 0, 1, 1, 999, ""},
        {"book used up", 8, 0, 1, 0, 0, ""},
        {"line left", 8, 0, 1, 0, 999, "C4 E3 F4 C5 D6 F3 C3"},
        {"longest line done", 8, 0, 1, 0, 999, "C4 C3 D3 C5 D6 F4 F5 E6 C6 D7"},
        // A pass reads as 0, the end of a line: it must not run on into the next one.
        {"pass after C4", 8, 0, 1, 0, 999, "C4 pass"},
        {"pass after C4 E3", 8, 0, 1, 0, 999, "C4 E3 pass"},
    };
    for (const auto& c : cases) {
        record("");
        int colour = 2;
        for (const auto& sq : squares(c.moves)) {
            // A pass keeps its colour but has square 0: for white that is plain 1024.
            mgame[++ngame] = static_cast<int16_t>((sq == "pass" ? 0 : code(sq)) + 1024 * colour);
            colour = 3 - colour;
        }
        // These must follow record, which sets the standard 8 x 8 values.
        boardx = boardy = static_cast<int16_t>(c.size);
        bmult = static_cast<int16_t>(c.size + 2);
        cornmode = static_cast<int16_t>(c.shape);
        fullgame = static_cast<int16_t>(c.full);
        losemode = static_cast<int16_t>(c.lose);
        nbook = static_cast<int16_t>(c.n);
        pc::seedrandom(3);
        // The choice is random, so a line matched by mistake might show up in only some of the
        // calls.
        for (int i = 0; i < 64; ++i) {
            findbookmove();
            ASSERT_EQ(bookmove, 0) << c.what << ": " << name(bookmove);
        }
        // record does not reset these two, and later tests need the book switched on.
        losemode = 0;
        nbook = 999;
    }
}

}  // namespace
