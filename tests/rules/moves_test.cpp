/*
 * Checks the full and the quick move test, ftest and qtest, against hand-made positions, plain
 * coordinate walks over random games, and known move counts. Both tests take the side to move from
 * ccolor and leave their answer in globals such as islegal and nflip, which must be read before
 * the next call. Mode 0 only asks; mode 1 also flips the captured pieces in the board array.
 * Neither mode places the new piece or changes the turn, so code that plays on does both itself
 * and restores the board when it backs out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "eval/values.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules_fixture.h"

using kxtest::build;
using kxtest::index;

namespace {

TEST(Moves, OpeningSquaresForBlack) {
    struct Case { int x, y, legal, flips; };
    // D3, C4, F5, E6 legal; E3 has D4 south-west with C5 empty behind it.
    const Case cases[] = {
        {4, 3, 1, 1}, {3, 4, 1, 1}, {6, 5, 1, 1}, {5, 6, 1, 1},
        {5, 3, 0, 0}, {3, 3, 0, 0}, {6, 6, 0, 0}, {1, 1, 0, 0}, {4, 6, 0, 0},
    };
    // One build serves all the cases, because mode 0 leaves the board as it was.
    build(8, 0);
    for (const Case& c : cases) {
        kxtest::ftest(c.x, c.y, 0);
        EXPECT_EQ(kx::islegal, c.legal) << c.x << "," << c.y;
        EXPECT_EQ(kx::nflip, c.flips) << c.x << "," << c.y;
        EXPECT_EQ(kx::opcolor, 1);
        kxtest::qtest(c.x, c.y, 0);
        EXPECT_EQ(kx::islegal, c.legal) << c.x << "," << c.y;
        EXPECT_EQ(kx::nflip, c.flips) << c.x << "," << c.y;
        EXPECT_EQ(kx::tpos, index(c.x, c.y));
    }
}

TEST(Moves, D3CapturesD4Southward) {
    build(8, 0);
    kxtest::ftest(4, 3, 1);
    // A step of +bmult is one row down, the direction from D3 to D4.
    EXPECT_EQ(kx::cdir, kx::bmult);
    EXPECT_EQ(kx::board[index(4, 4)], 2);
    EXPECT_EQ(kx::board[index(4, 3)], 0);   // the caller places the piece
}

// Lines that end on something other than an own piece capture nothing.
TEST(Moves, OpenLinesCaptureNothing) {
    struct Case { const char* name; int endcode; };
    // In the last case white also holds H2, so the line runs on into the ring cell at column 9,
    // which must end it like a removed square.
    const Case cases[] = {{"empty", 0}, {"removed", -4}, {"opponent at the edge", 1}};
    for (const Case& c : cases) {
        build(8, 0);
        for (int x = 1; x <= 8; ++x)
            for (int y = 1; y <= 8; ++y) kx::board[index(x, y)] = 0;
        // Black to move on B2 with white C2..G2 and the row ending on H2.
        for (int x = 3; x <= 7; ++x) kx::board[index(x, 2)] = 1;
        kx::board[index(8, 2)] = static_cast<int16_t>(c.endcode);
        kx::ccolor = 2;
        // Both calls below use mode 1 with no rebuild between them. The one comparison at the end
        // therefore shows that neither wrote a cell.
        const auto before = std::to_array(kx::board);
        kxtest::ftest(2, 2, 1);
        EXPECT_EQ(kx::islegal, 0) << c.name;
        EXPECT_EQ(kx::nflip, 0) << c.name;
        kxtest::qtest(2, 2, 1);
        EXPECT_EQ(kx::islegal, 0) << c.name;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), kx::board)) << c.name;
    }
}

TEST(Moves, CapturesInSeveralDirectionsAddUp) {
    build(8, 0);
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) kx::board[index(x, y)] = 0;
    // White on D4 from all eight sides, two deep in three of them.
    const int target = index(4, 4);
    // Offsets for size 8, where bmult is 10: 9 is one row down and one column left. With depth 2
    // that puts black on (3, 5) and (2, 6) and the closing white piece on (1, 7).
    const int dirs[8] = {-1, 1, -10, 10, -11, -9, 9, 11};
    const int depth[8] = {1, 2, 1, 2, 1, 1, 2, 1};
    for (int i = 0; i < 8; ++i) {
        for (int k = 1; k <= depth[i]; ++k) kx::board[target + k * dirs[i]] = 2;
        kx::board[target + (depth[i] + 1) * dirs[i]] = 1;
    }
    kx::ccolor = 1;
    kxtest::ftest(4, 4, 0);
    EXPECT_EQ(kx::islegal, 1);
    // The sum of the depths: 1 + 2 + 1 + 2 + 1 + 1 + 2 + 1.
    EXPECT_EQ(kx::nflip, 11);
    kxtest::qtest(4, 4, 0);
    EXPECT_EQ(kx::nflip, 11);
}

// Every square of positions from random games on every size and shape: both
// tests agree with plain coordinate walks on legality, count, the flipped
// squares and (for the full test) the score.
TEST(Moves, BothTestsMatchCoordinateWalksEverywhere) {
    // The fixed seed makes a failing position come up again on the next run.
    std::mt19937 rng(12345);
    int total = 0;
    for (int size = 4; size <= 19; ++size)
        for (int shape = 0; shape < 16; ++shape) {
            build(size, shape);
            // Random square values from -30 to 30 make a wrong square in the score likely to show,
            // which equal values would hide.
            for (int i = 1; i < 700; ++i) kx::poseval[i] = static_cast<int16_t>(rng() % 61 - 30);
            int checked = 0;
            int position = 0;
            kxtest::randomgame(rng, [&] {
                if (size > 12 && position++ % 3 != 0) return;   // long games: every third position
                for (int y = 1; y <= kx::boardy; ++y)
                    for (int x = 1; x <= kx::boardx; ++x) {
                        const int t = index(x, y);
                        if (kx::board[t] != 0) continue;
                        const std::vector<int> want = kxtest::captures(x, y, kx::ccolor);
                        int sum = 0;
                        for (int p : want) sum += kx::poseval[p];
                        // A flipped piece counts twice, since its square leaves one side and joins
                        // the other; the new piece counts once. White's score is positive: a
                        // square worth 5 with one flip worth 3 gives 5 + 2 * 3 = 11, and -11 for
                        // black.
                        const int score = (kx::ccolor == 1 ? 1 : -1) * (kx::poseval[t] + 2 * sum);
                        static std::array<int16_t, kx::kBoardCells> before, after;
                        std::memcpy(before.data(), kx::board, sizeof kx::board);
                        after = before;
                        // The target square stays empty in the expected board too, as placing the
                        // piece is left to the caller.
                        for (int p : want) after[p] = kx::ccolor;
                        for (int mode = 0; mode <= 1; ++mode)
                            for (int quick = 0; quick <= 1; ++quick) {
                                if (quick) {
                                    kxtest::qtest(x, y, mode);
                                } else {
                                    kxtest::ftest(x, y, mode);
                                }
                                ASSERT_EQ(kx::islegal, want.empty() ? 0 : 1)
                                    << size << "/" << shape << " at " << x << "," << y;
                                ASSERT_EQ(kx::nflip, static_cast<int>(want.size()));
                                ASSERT_EQ(kx::opcolor, 3 - kx::ccolor);
                                if (!quick) {
                                    ASSERT_EQ(kx::ceval, score);
                                }
                                const auto& expect = mode == 1 ? after : before;
                                ASSERT_EQ(std::memcmp(expect.data(), kx::board, sizeof kx::board), 0)
                                    << size << "/" << shape << " at " << x << "," << y << " mode " << mode;
                                // Mode 1 has flipped pieces, so the position must be put back
                                // before the next combination, and before the random game goes on.
                                std::memcpy(kx::board, before.data(), sizeof kx::board);
                            }
                        ++checked;
                    }
            });
            total += checked;
        }
    // Guards against passing on next to nothing, should the games end early or the filters skip
    // too much.
    EXPECT_GT(total, 100000) << total;
}

// Move counts from the 8 x 8 start, a pass counting as a move when the side
// to move has none (and a finished game as one leaf).
struct Perft {
    bool quick;
    // One saved board per ply, so deeper calls don't overwrite a position still needed above them.
    // 441 cells is 21 * 21, the largest board with its ring.
    int16_t saved[60][441];

    // Tells whether the given colour has a legal move. The move tests read the side from ccolor,
    // so it is switched for the search and put back before returning.
    bool anymove(int colour) {
        const int16_t keep = kx::ccolor;
        kx::ccolor = static_cast<int16_t>(colour);
        bool any = false;
        for (int y = 1; y <= kx::boardy && !any; ++y)
            for (int x = 1; x <= kx::boardx && !any; ++x)
                if (kx::board[index(x, y)] == 0) {
                    test(x, y, 0);
                    any = kx::islegal != 0;
                }
        kx::ccolor = keep;
        return any;
    }
    void test(int x, int y, int mode) {
        if (quick)
            kxtest::qtest(x, y, mode);
        else
            kxtest::ftest(x, y, mode);
    }
    // Counts the leaves depth moves below the current position by playing each legal move,
    // recursing and taking it back. Board and ccolor are the same on return as on entry, which the
    // loops here and the caller rely on. ply picks the row of saved and must stay below 60.
    int64_t count(int depth, int ply = 0) {
        if (depth == 0) return 1;
        const int n = kx::bmult * kx::bmult;
        int64_t total = 0;
        bool moved = false;
        for (int y = 1; y <= kx::boardy; ++y)
            for (int x = 1; x <= kx::boardx; ++x) {
                const int t = index(x, y);
                if (kx::board[t] != 0) continue;
                test(x, y, 0);
                if (!kx::islegal) continue;
                moved = true;
                // Saved before the mode 1 call, which already flips pieces; the copy restores
                // those and the placed piece together.
                std::copy(kx::board, kx::board + n, saved[ply]);
                test(x, y, 1);
                kx::board[t] = kx::ccolor;
                kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
                total += count(depth - 1, ply + 1);
                kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
                std::copy(saved[ply], saved[ply] + n, kx::board);
            }
        if (moved) return total;
        // Neither side can move, so the game is over and counts as one leaf however much depth
        // remains.
        if (!anymove(3 - kx::ccolor)) return 1;
        kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
        // The pass uses up one level of depth, and the board needs no saving because no cell
        // changes.
        total = count(depth - 1, ply + 1);
        kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
        return total;
    }
};

TEST(Moves, PerftFromTheStandardStart) {
    // Indexed by depth; entry 0 is the start itself. Black has 4 first moves with 3 replies to
    // each, which gives 12 at depth 2.
    const int64_t want[] = {1, 4, 12, 56, 244, 1396, 8200, 55092};
    for (bool quick : {false, true}) {
        static Perft perft;
        perft.quick = quick;
        // One build is enough for the seven depths, since count() hands back the starting position
        // each time.
        build(8, 0);
        for (int depth = 1; depth <= 7; ++depth)
            EXPECT_EQ(perft.count(depth), want[depth]) << "depth " << depth << (quick ? " quick" : " full");
    }
}

}  // namespace
