/*
 * Checks what building a board leaves in the shared game globals: the cells, the count of playable
 * squares, and the turn, timing and record state. Each test builds a size and shape, then compares
 * the globals with fixed numbers or with a text picture of the inner squares. The picture leaves
 * out the surrounding ring of -4 cells, so two tests read the ring directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/timing.h"
#include "game/loop.h"
#include "rules/board.h"
#include "rules/record.h"
#include "ui/sound.h"
#include "rules_fixture.h"

namespace {

using kxtest::build;

// Rows lie bmult cells apart in one flat array, ring columns included: at size 19 bmult is 21, so
// (9, 9) is cell 9 * 21 + 9 = 198.
int at(int x, int y) { return kx::board[y * kx::bmult + x]; }

// One character per square: '#' removed, '.' empty, 'W', 'B'.
std::string picture() {
    std::string s;
    for (int y = 1; y <= kx::boardy; ++y) {
        for (int x = 1; x <= kx::boardx; ++x) {
            const int c = at(x, y);
            s += c == -4 ? '#' : c == 0 ? '.' : c == 1 ? 'W' : 'B';
        }
        s += '\n';
    }
    return s;
}

TEST(Board, PlayableSquaresBySizeAndShape) {
    struct Case { int size, shape, nempty; };
    // The four starting squares count as playable, so a plain 8 x 8 board gives 64, not 60. On 5 x
    // 5 with shape 15, rows 2 to 4 keep two, three and one squares, hence 6.
    const Case cases[] = {
        {8, 0, 64}, {8, 1, 60}, {8, 2, 56}, {8, 3, 52}, {8, 4, 60}, {8, 8, 56}, {8, 15, 40},
        {4, 0, 16}, {4, 4, 16}, {4, 3, 4}, {4, 2, 8}, {4, 8, 8}, {4, 10, 8},
        {5, 15, 6}, {19, 0, 361}, {19, 15, 337},
    };
    for (const Case& c : cases) {
        build(c.size, c.shape);
        EXPECT_EQ(kx::nempty, c.nempty) << c.size << "x" << c.size << " shape " << c.shape;
    }
}

TEST(Board, ShapesAndStartingPieces) {
    struct Case { int size, shape; const char* pic; };
    const Case cases[] = {
        {8, 0,
         "........\n........\n........\n...WB...\n...BW...\n........\n........\n........\n"},
        {8, 3,
         "##....##\n#......#\n........\n...WB...\n...BW...\n........\n#......#\n##....##\n"},
        // The starting pieces replace the removed centre squares.
        {4, 4, "....\n.WB.\n.BW.\n....\n"},
        {4, 3, "####\n#WB#\n#BW#\n####\n"},
        // Odd sizes: the pieces lie up and to the left of the centre.
        {5, 15, "#####\n#WB##\n#BW.#\n##.##\n#####\n"},
        {5, 0, ".....\n.WB..\n.BW..\n.....\n.....\n"},
    };
    for (const Case& c : cases) {
        build(c.size, c.shape);
        EXPECT_EQ(picture(), c.pic) << c.size << "x" << c.size << " shape " << c.shape;
    }
}

TEST(Board, BorderRingOnTheLargestBoard) {
    build(19, 0);
    EXPECT_EQ(kx::bmult * kx::bmult - 1, 440);
    for (int i = 0; i <= 440; ++i) {
        const int x = i % 21, y = i / 21;
        const bool ring = x == 0 || x == 20 || y == 0 || y == 20;
        if (ring) {
            EXPECT_EQ(kx::board[i], -4) << "index " << i;
        } else if (!(x >= 9 && x <= 10 && y >= 9 && y <= 10)) {
            EXPECT_EQ(kx::board[i], 0) << "index " << i;
        }
    }
}

TEST(Board, SmallerBoardAfterALargerOneIgnoresStaleCells) {
    for (int16_t& c : kx::board) c = 2;   // leftovers of an earlier board
    build(6, 0);
    EXPECT_EQ(kx::nempty, 36);
    EXPECT_EQ(picture(), "......\n......\n..WB..\n..BW..\n......\n......\n");
    // picture() covers the inner squares only, so the ring, at size 6 rows and columns 0 and 7, is
    // checked on its own.
    for (int y = 0; y <= 7; ++y) {
        EXPECT_EQ(at(0, y), -4);
        EXPECT_EQ(at(7, y), -4);
    }
    for (int x = 0; x <= 7; ++x) {
        EXPECT_EQ(at(x, 0), -4);
        EXPECT_EQ(at(x, 7), -4);
    }
}

TEST(Board, NewBoardResetsTheGameState) {
    // Each value differs from the one expected below, so a field the build left alone would fail.
    kx::ccolor = 1;
    kx::totaltime = 1234;
    kx::timermoves = 7;
    kx::fullgame = 0;
    kx::ngame = 12;
    kx::npass = 2;
    kx::automode = 1;
    kx::endsound = 0;
    build(8, 0);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(kx::totaltime, 0);
    EXPECT_EQ(kx::timermoves, 0);
    EXPECT_EQ(kx::fullgame, 1);
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(kx::npass, 0);
    EXPECT_EQ(kx::automode, 0);
    EXPECT_EQ(kx::endsound, 1);
}

TEST(Board, MirrorSetRemovesAllFourImagesOnce) {
    build(5, 0);
    // Column 3 of 5 mirrors to 6 - 3 = 3, which leaves only (3, 1) and (3, 5).
    kx::mirrorset(3, 1);   // middle column: two of the images coincide
    EXPECT_EQ(picture(), "..#..\n.WB..\n.BW..\n.....\n..#..\n");
}

}  // namespace
