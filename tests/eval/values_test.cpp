#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../rules/rules_fixture.h"
#include "eval/values.h"
#include "game/panel.h"
#include "rules/board.h"
#include "rules/moves.h"

using kxtest::build;
using kxtest::index;

namespace {

using Rows = std::vector<std::vector<int>>;

Rows table() {
    Rows rows;
    for (int y = 1; y <= kx::boardy; ++y) {
        rows.emplace_back();
        for (int x = 1; x <= kx::boardx; ++x) rows.back().push_back(kx::getposeval(x, y));
    }
    return rows;
}

// The table is rebuilt from the counts of the last count of the board.
void rebuild() {
    kx::countpieces();
    kx::setalleval();
}

const Rows kStart8 = {
    {79, -15, -3, -3, -3, -3, -15, 79},
    {-15, -28, -3, -3, -3, -3, -28, -15},
    {-3, -3, -3, -2, -2, -3, -3, -3},
    {-3, -3, -2, -2, -2, -2, -3, -3},
    {-3, -3, -2, -2, -2, -2, -3, -3},
    {-3, -3, -3, -2, -2, -3, -3, -3},
    {-15, -28, -3, -3, -3, -3, -28, -15},
    {79, -15, -3, -3, -3, -3, -15, 79},
};

TEST(Values, StartPositionTables) {
    struct Case { const char* name; int size, shape, stage; Rows rows; };
    const Case cases[] = {
        {"8x8", 8, 0, 6, kStart8},
        {"8x8 shape 3", 8, 3, 7,
         {{0, -1, 38, -15, -15, 38, -1, 0},
          {-1, -27, -16, -16, -16, -16, -27, -1},
          {38, -16, -3, -2, -2, -3, -16, 38},
          {-15, -16, -2, -2, -2, -2, -16, -15},
          {-15, -16, -2, -2, -2, -2, -16, -15},
          {38, -16, -3, -2, -2, -3, -16, 38},
          {-1, -27, -16, -16, -16, -16, -27, -1},
          {0, -1, 38, -15, -15, 38, -1, 0}}},
        {"4x4", 4, 0, 25,
         {{13, -1, -1, 13}, {-1, -2, -2, -1}, {-1, -2, -2, -1}, {13, -1, -1, 13}}},
    };
    for (const Case& c : cases) {
        build(c.size, c.shape);
        rebuild();
        EXPECT_EQ(kx::gamestage, c.stage) << c.name;
        EXPECT_EQ(kx::lowlimit, 2) << c.name;
        EXPECT_EQ(table(), c.rows) << c.name;
    }
}

TEST(Values, OccupiedCornerProtectsItsNeighbours) {
    build(8, 0);
    kx::board[index(1, 1)] = 1;
    kx::board[index(2, 1)] = 1;
    kx::board[index(1, 2)] = 2;
    rebuild();
    EXPECT_EQ(kx::gamestage, 10);
    Rows want = kStart8;
    want[0] = {80, 5, 4, -3, -3, -3, -15, 79};
    want[1] = {5, 4, -3, -3, -3, -3, -28, -15};
    EXPECT_EQ(table(), want);
}

// The counts come from the last count, not from the board: a move played
// since then does not change the phase.
TEST(Values, UsesTheCountsOfTheLastCount) {
    build(8, 0);
    kx::countpieces();
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 4; ++y) kx::board[index(x, y)] = 1;
    kx::setalleval();
    EXPECT_EQ(kx::lowlimit, 2);
    EXPECT_EQ(kx::getposeval(4, 8), -3);   // edge still worth -1 before the frontier penalty
    rebuild();
    EXPECT_EQ(kx::lowlimit, (32 + 2) / 15 + 2);
    EXPECT_EQ(kx::getposeval(4, 8), 1 - 2);   // gamestage 53: edge +1, five empties
}

// Interior squares start from 1 in the last 15 empty squares.
TEST(Values, BaseValueNearTheEnd) {
    struct Case { int empties, interior; };
    const Case cases[] = {{14, 1}, {15, 0}, {16, 0}};
    for (const Case& c : cases) {
        build(8, 0);
        int left = c.empties;
        for (int y = 8; y >= 1; --y)
            for (int x = 8; x >= 1; --x) kx::board[index(x, y)] = left-- > 0 ? 0 : 1;
        rebuild();
        // D3 has no empty neighbour and is no edge or corner square.
        EXPECT_EQ(kx::getposeval(4, 3), c.interior) << c.empties << " empty";
    }
}

// Negative values of occupied squares are cleared before the frontier
// penalty, which may take them below zero again.
TEST(Values, OccupiedSquaresEndBetweenMinusThreeAndTheirValue) {
    build(8, 0);
    rebuild();
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x)
            if (kx::board[index(x, y)] != 0) {
                EXPECT_GE(kx::getposeval(x, y), -3);
                EXPECT_LE(kx::getposeval(x, y), 0);
            }
    EXPECT_EQ(kx::getposeval(4, 4), -2);   // 5 empty neighbours, one forgiven
}

TEST(Values, VacantNeighboursCountOnlyEmptySquares) {
    build(8, 3);
    struct Case { int x, y, n; };
    // A3 touches the removed A2 and B2..; B2 has A1, B1, A2 removed; D4 is
    // next to three pieces.
    const Case cases[] = {{1, 3, 4}, {2, 2, 5}, {4, 4, 5}, {8, 8, 1}, {5, 5, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(kx::vacantabout(index(c.x, c.y)), c.n) << c.x << "," << c.y;
}

TEST(Values, SetAndGetBySquare) {
    build(10, 0);
    kx::setposeval(3, 7, -42);
    EXPECT_EQ(kx::poseval[7 * 12 + 3], -42);
    EXPECT_EQ(kx::getposeval(3, 7), -42);
}

// Scores of moves against the table, always from white's side.
TEST(MoveScore, OpeningMovesAndIllegalTargets) {
    build(8, 0);
    rebuild();
    struct Case { int x, y, colour, legal, score; };
    const Case cases[] = {
        {4, 3, 2, 1, 6}, {3, 4, 2, 1, 6}, {6, 5, 2, 1, 6}, {5, 6, 2, 1, 6},
        {1, 1, 2, 0, -79}, {2, 2, 2, 0, 28},   // black: minus the square's value
        {1, 1, 1, 0, 79}, {5, 3, 1, 1, -2 + 2 * -2},
    };
    for (const Case& c : cases) {
        kx::ccolor = static_cast<int16_t>(c.colour);
        kxtest::ftest(c.x, c.y, 0);
        EXPECT_EQ(kx::islegal, c.legal) << c.x << "," << c.y;
        EXPECT_EQ(kx::ceval, c.score) << c.x << "," << c.y;
    }
}

TEST(MoveScore, TwoDirectionsCountTheTargetOnce) {
    build(8, 0);
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y) kx::board[index(x, y)] = 0;
    for (int i = 1; i < 700; ++i) kx::poseval[i] = 0;
    // Black on D4 takes E4 eastward and D5, D6 southward.
    kx::board[index(5, 4)] = 1;
    kx::board[index(6, 4)] = 2;
    kx::board[index(4, 5)] = 1;
    kx::board[index(4, 6)] = 1;
    kx::board[index(4, 7)] = 2;
    kx::poseval[index(4, 4)] = 7;
    kx::poseval[index(5, 4)] = 3;
    kx::poseval[index(4, 5)] = 5;
    kx::poseval[index(4, 6)] = 11;
    kx::poseval[index(6, 4)] = 100;   // the closing pieces count for nothing
    kx::poseval[index(4, 7)] = 100;
    kx::ccolor = 2;
    kxtest::ftest(4, 4, 0);
    EXPECT_EQ(kx::islegal, 1);
    EXPECT_EQ(kx::nflip, 3);
    EXPECT_EQ(kx::ceval, -(7 + 2 * 3 + 2 * (5 + 11)));
}

}  // namespace
