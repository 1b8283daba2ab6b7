#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../rules/rules_fixture.h"
#include "engine/search.h"
#include "game/panel.h"
#include "platform/pc.h"
#include "rules/board.h"

using kxtest::build;
using kxtest::index;

namespace {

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
    int placed = 0;
    for (int y = 1; y <= 19; ++y)
        for (int x = 1; x <= 19; ++x) kx::board[index(x, y)] = placed++ < 330 ? 1 + (x + y) % 2 : 0;
    kx::countpieces();
    EXPECT_EQ(kx::nwhite + kx::nblack, 330);
    EXPECT_EQ(kx::nsqrs, 31);
    EXPECT_EQ(kx::gamestage, 91);
}

}  // namespace
