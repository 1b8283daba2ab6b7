// The checker that the stress run trusts must itself be right.
#include <gtest/gtest.h>

#include "refrules.h"

TEST(ReferenceRules, MoveCountsFromTheStandardStart) {
    const uint64_t expected[] = {4, 12, 56, 244, 1396, 8200, 55092};
    ref::Pos p = ref::start(8, 0);
    for (int depth = 1; depth <= 7; ++depth)
        EXPECT_EQ(ref::perft(p, ref::kBlack, depth), expected[depth - 1]) << "depth " << depth;
}

TEST(ReferenceRules, PlayableSquaresOfShapes) {
    struct Case { int n, shape, playable; };
    const Case cases[] = {
        {8, 0, 64}, {8, 1, 60}, {8, 2, 56}, {8, 3, 52}, {8, 4, 60}, {8, 8, 56}, {8, 15, 40},
        {4, 4, 16},   // the removed diagonal squares are the centre, refilled by the pieces
        {4, 3, 4},    // only the starting squares remain
        {4, 2, 8}, {4, 8, 8}, {4, 10, 8},   // on 4 x 4 bit 8 mirrors onto bit 2
        {5, 15, 6},
        {19, 15, 361 - 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ref::playable(ref::start(c.n, c.shape)), c.playable) << c.n << "x" << c.n << " shape " << c.shape;
}

TEST(ReferenceRules, StartPositions) {
    struct Case { int n, shape; const char* rows; };
    const Case cases[] = {
        {5, 15, "#####\n#WB##\n#BW.#\n##.##\n#####\n"},
        {8, 3, "##....##\n#......#\n........\n...WB...\n...BW...\n........\n#......#\n##....##\n"},
        {4, 3, "####\n#WB#\n#BW#\n####\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ref::show(ref::start(c.n, c.shape)), c.rows) << c.n << " " << c.shape;
}

TEST(ReferenceRules, CapturesAndFlips) {
    ref::Pos p = ref::start(8, 0);
    EXPECT_EQ(ref::flips(p, 4, 3, ref::kBlack), 1);   // D3 takes D4
    EXPECT_EQ(ref::flips(p, 5, 3, ref::kBlack), 0);   // E3 takes nothing
    EXPECT_EQ(ref::flips(p, 4, 4, ref::kBlack), 0);   // occupied
    ASSERT_TRUE(ref::play(p, 4, 3, ref::kBlack));
    EXPECT_EQ(p.at(4, 4), ref::kBlack);
    EXPECT_EQ(ref::count(p, ref::kBlack), 4);
    EXPECT_EQ(ref::count(p, ref::kWhite), 1);
    EXPECT_FALSE(ref::play(p, 1, 1, ref::kWhite));
    EXPECT_EQ(ref::count(p, ref::kEmpty), 59);
    // A line that ends on a removed square captures nothing.
    ref::Pos q = ref::start(8, 1);
    q.set(2, 2, ref::kWhite);
    EXPECT_EQ(ref::flips(q, 3, 3, ref::kBlack), 0);
    ref::Pos r = ref::start(8, 0);
    r.set(2, 2, ref::kWhite);
    r.set(1, 1, ref::kBlack);
    EXPECT_EQ(ref::flips(r, 3, 3, ref::kBlack), 1);
}
