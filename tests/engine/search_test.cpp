/*
 * Checks the game engine's move list, search, time targets and computer turn through the engine's
 * global variables. A typical search test sets up a board, plays seeded random moves down to a
 * chosen number of empty squares, keeps a copy of the board and the side to move, runs the search
 * and reads the root result from tbestxmove, tbestymove and tbesteval. Exact endings are held
 * against a separate plain minimax, other searches against a second run of the same position.
 * Since the state is global, each test sets the switches it depends on, and board and ccolor are
 * put back between runs on one position. White is colour 1 and wants high values; black is colour
 * 2 and wants low ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/book.h"
#include "engine/endgame.h"
#include "engine/movelist.h"
#include "engine/root.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "eval/values.h"
#include "game/computer.h"
#include "game/panel.h"
#include "game/start.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "searchroot.h"

using namespace kx;

namespace {

// The dimensions, row stride and shape have to be in place before newboard() builds the position
// from them. The stride is size + 2, so an 8 wide board has rows 10 apart, leaving a spare column
// on each side of the playing squares.
void startboard(int size, int shape = 0) {
    boardx = boardy = static_cast<int16_t>(size);
    bmult = static_cast<int16_t>(size + 2);
    cornmode = static_cast<int16_t>(shape);
    newboard();
}

// Coordinates count from 1. On an 8 by 8 board bmult is 10, so column 4 of row 3 is index 34.
int sq(int x, int y) { return y * bmult + x; }

// Tries each empty square for the given colour until one is legal. ccolor is put back afterwards,
// but tpos, cxpos, cypos, execmove and islegal keep the values of the last probe.
bool haslegal(int colour) {
    const int16_t keep = ccolor;
    ccolor = static_cast<int16_t>(colour);
    bool any = false;
    for (int y = 1; y <= boardy && !any; ++y)
        for (int x = 1; x <= boardx && !any; ++x) {
            if (board[sq(x, y)] != 0) continue;
            tpos = static_cast<int16_t>(sq(x, y));
            cxpos = static_cast<int16_t>(x);
            cypos = static_cast<int16_t>(y);
            // With execmove 0, fevalpos() is asked just for the verdict in islegal; solve() sets
            // it to 1 to have the move's captures carried out on the board.
            execmove = 0;
            fevalpos();
            any = islegal != 0;
        }
    ccolor = keep;
    return any;
}

// Plays random legal moves (passing when needed) until `empties` squares are
// left or the game ends.
void randomplay(std::mt19937& rng, int empties) {
    for (;;) {
        // The list of empty squares and its length nsqrs go stale with each piece placed, so they
        // are rebuilt on every turn before being walked.
        countpieces();
        if (nsqrs <= empties) return;
        std::vector<int> legal;
        for (int i = 1; i <= nsqrs; ++i) {
            tpos = sqrpos[i];
            cxpos = sqrx[i];
            cypos = sqry[i];
            execmove = 0;
            fevalpos();
            if (islegal) legal.push_back(i);
        }
        if (legal.empty()) {
            // Neither side can move, so the game is over even though more than the requested
            // squares may be empty. Callers therefore check nsqrs again instead of relying on the
            // count they asked for.
            if (!haslegal(3 - ccolor)) return;
            putpass();
            ccolor = static_cast<int16_t>(3 - ccolor);
            continue;
        }
        // The pick depends on the generator alone, so a fixed seed replays the same game.
        const int i = legal[rng() % legal.size()];
        cxpos = sqrx[i];
        cypos = sqry[i];
        putpiece(sqrx[i], sqry[i], ccolor, 0);
        ccolor = static_cast<int16_t>(3 - ccolor);
    }
}

// The search state a computer move starts from, without the book, the
// clock or the panel.
void searchroot() {
    kxtest::rootstate();
    compmove();
    // Sets the cutoff back from iqwas, so a test can choose iqcutoff once ahead of a loop and run
    // several searches with it.
    iqcutoff = iqwas;
}

// Exact value by plain minimax over the whole tree, scored as the game does;
// bycounts: the game also ends when the piece counts fill nempty, as the
// search takes it where an edited board disagrees with nempty.
int solve(int colour, bool passed, bool bycounts = false) {
    // Counts pieces rather than empty squares. With 24 pieces and nempty at 27, play stops after
    // three more moves however many squares are still open; passes add nothing to the count.
    if (bycounts) {
        int w = 0, b = 0;
        for (int y = 1; y <= boardy; ++y)
            for (int x = 1; x <= boardx; ++x) {
                w += board[sq(x, y)] == 1;
                b += board[sq(x, y)] == 2;
            }
        if (nempty - w - b <= 0) {
            // A win is worth 20000 plus the margin, signed for the winner: 33 to 31 gives 20002
            // and 31 to 33 gives -20002. A draw is 0, and play-to-lose mode flips the sign.
            const int v = w == b ? 0 : (w > b ? w - b + 20000 : w - b - 20000);
            return losemode ? -v : v;
        }
    }
    // The starting bounds lie outside every possible game value, so the first legal move always
    // replaces them.
    int best = colour == 1 ? -100000 : 100000;
    bool moved = false;
    for (int y = 1; y <= boardy; ++y)
        for (int x = 1; x <= boardx; ++x) {
            const int p = sq(x, y);
            if (board[p] != 0) continue;
            int16_t saved[1000];
            // The copy must be taken before fevalpos(), which with execmove 1 turns the captured
            // pieces. Undoing the move is then a plain copy back, with no list of flips to keep.
            std::memcpy(saved, board, sizeof saved);
            // Set again for each square, because the recursive call below leaves ccolor at
            // whatever its own last probe used.
            ccolor = static_cast<int16_t>(colour);
            tpos = static_cast<int16_t>(p);
            cxpos = static_cast<int16_t>(x);
            cypos = static_cast<int16_t>(y);
            execmove = 1;
            fevalpos();
            if (!islegal) continue;
            board[p] = static_cast<int16_t>(colour);
            moved = true;
            const int v = solve(3 - colour, false, bycounts);
            std::memcpy(board, saved, sizeof saved);
            best = colour == 1 ? std::max(best, v) : std::min(best, v);
        }
    if (moved) return best;
    int w = 0, b = 0, e = 0;
    for (int y = 1; y <= boardy; ++y)
        for (int x = 1; x <= boardx; ++x) {
            w += board[sq(x, y)] == 1;
            b += board[sq(x, y)] == 2;
            e += board[sq(x, y)] == 0;
        }
    // The game ends when the previous side also had to pass or no square is empty. Otherwise the
    // turn goes over with passed set, so a second blocked side ends the recursion instead of
    // passing back and forth forever.
    if (passed || e == 0) {
        int v = w == b ? 0 : (w > b ? w - b + 20000 : w - b - 20000);
        return losemode ? -v : v;
    }
    return solve(3 - colour, true, bycounts);
}

}  // namespace

TEST(MoveList, StartPositionListsBlacksFourMovesInSquareOrder) {
    startboard(8);
    randflag = 0;
    countpieces();
    setalleval();
    ccolor = 2;
    // The list arrays are reached through pointers, which are aimed at storage here before
    // genmoves() fills them. Entries start at index 1.
    mvx = xmvx; mvy = xmvy; mveval = xmveval; mvflip = xmvflip;
    genmoves();
    ASSERT_EQ(nmoves, 4);
    const int want[4][2] = {{4, 3}, {3, 4}, {6, 5}, {5, 6}};   // D3 C4 F5 E6
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mvx[i + 1], want[i][0]);
        EXPECT_EQ(mvy[i + 1], want[i][1]);
        EXPECT_EQ(mveval[i + 1], 6);
        EXPECT_EQ(mvflip[i + 1], 1);
    }
}

// Selection works in place: the best entry from cmove onwards is exchanged with the one at cmove.
// Scores 3, 9, 9, -5 become 9, 3, 9, -5 after white's pick. Black's pick from the second place
// then brings -5 forward and sends the 3 to the end, which is why entry 4 finally holds move 1.
TEST(MoveList, SelectionTakesTheBestForTheSideToMoveAndKeepsOrderOnTies) {
    mvx = xmvx; mvy = xmvy; mveval = xmveval; mvflip = xmvflip;
    nmoves = 4;
    const int16_t scores[5] = {0, 3, 9, 9, -5};
    for (int i = 1; i <= 4; ++i) {
        mvx[i] = static_cast<int16_t>(i);
        mvy[i] = 1;
        mveval[i] = scores[i];
        mvflip[i] = static_cast<int16_t>(10 + i);
    }
    ccolor = 1;
    cmove = 1;
    picknextmove();
    EXPECT_EQ(mvx[1], 2);          // the first of the two 9s
    EXPECT_EQ(mvflip[1], 12);
    EXPECT_EQ(mvx[2], 1);          // exchanged, all fields
    cmove = 2;
    ccolor = 2;
    picknextmove();
    EXPECT_EQ(mvx[2], 4);          // black takes the smallest
    cmove = 4;
    picknextmove();                // the last entry stays
    EXPECT_EQ(mvx[4], 1);
}

TEST(MoveList, KillerBonusFavoursTheSideToMoveAndIgnoresAbsentMoves) {
    mvx = xmvx; mvy = xmvy; mveval = xmveval; mvflip = xmvflip;
    nmoves = 2;
    mvx[1] = 3; mvy[1] = 4; mveval[1] = 0;
    mvx[2] = 5; mvy[2] = 6; mveval[2] = 0;
    killerx = 5; killery = 6;
    ccolor = 2;
    setkiller();
    EXPECT_EQ(mveval[2], -20);
    // The bonus is added to the stored score: black's call took it from 0 to -20, and white's adds
    // 20 to that, giving 0 again.
    ccolor = 1;
    setkiller();
    EXPECT_EQ(mveval[2], 0);
    // No listed move has column 7, so neither score may change.
    killerx = 7;
    setkiller();
    EXPECT_EQ(mveval[1], 0);
    EXPECT_EQ(mveval[2], 0);
}

// Feeds the piece counts in directly, so no board is needed. The last case turns losemode off
// again, and its wiped-out side shows that the margin is simply the winner's count: 0 to 5 gives
// -20005.
TEST(Search, FinalValuesAndPlayToLose) {
    struct Case { int w, b, lose, want; } cases[] = {
        {32, 32, 0, 0}, {33, 31, 0, 20002}, {31, 33, 0, -20002}, {33, 31, 1, -20002}, {0, 5, 0, -20005},
    };
    for (const Case& c : cases) {
        cwhite = static_cast<int16_t>(c.w);
        cblack = static_cast<int16_t>(c.b);
        losemode = static_cast<int16_t>(c.lose);
        EXPECT_EQ(finalvalue(), c.want) << c.w << "-" << c.b << " lose " << c.lose;
    }
}

TEST(Search, LeafValueAddsTheOpenBoardAndLowCountTerms) {
    startboard(8);
    countpieces();
    setalleval();   // lowlimit 2 at the start
    losemode = 0;
    // The counts in the cases add up to 22 at most, far below 64, so none of them looks like a
    // filled board.
    nempty = 64;
    // Puts compmove() at a leaf, past the cutoff, so it evaluates at once. It is called directly
    // because searchroot() would first set up the state of a root search.
    cply = 2;
    iqcutoff = 10;
    ccut = 11;
    // Third case worked out: black leads by 19, white's single piece is under the low limit and
    // costs 4, and the sum 15 is not negative so it gains 1, giving 16. In the last case white has
    // nothing left, so upscore and these terms give way to the finished-game value.
    struct Case { int up, w, b, want; } cases[] = {
        {5, 10, 12, 5 + 2 + 1},   // open board: black - white, then +1 for >= 0
        {-4, 12, 10, -6},         // -4 - 2, negative: no +1
        {0, 1, 20, 0 + 19 - 4 + 1},
        {0, 0, 20, -20020},       // no white piece left: a finished game
    };
    for (const Case& c : cases) {
        upscore = static_cast<int16_t>(c.up);
        cwhite = static_cast<int16_t>(c.w);
        cblack = static_cast<int16_t>(c.b);
        compmove();
        EXPECT_EQ(xeval, c.want) << c.up << " " << c.w << " " << c.b;
    }
}

TEST(Search, RootWithoutMovesOrWithFullBoardRecordsNoMove) {
    startboard(4, 3);   // only the four starting squares: full at once
    randflag = 0;
    timepermove = 0;
    iqcutoff = 50;
    searchroot();
    EXPECT_EQ(tbestxmove[1], 0);
    EXPECT_EQ(xeval, 0);   // two against two

    startboard(8);
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x) board[sq(x, y)] = 0;
    // Two lone pieces in opposite corners: squares are empty, but neither side has anything to
    // enclose. This reaches the no-move result by another way than the full board above, and
    // column 0 stands for no move in both.
    board[sq(1, 1)] = 1;
    board[sq(8, 8)] = 2;
    ccolor = 2;
    searchroot();
    EXPECT_EQ(tbestxmove[1], 0);
}

TEST(Search, ExactSearchFindsTheMinimaxValueOfRandomEndings) {
    std::mt19937 rng(12345);
    randflag = 0;
    timepermove = 0;
    iqcutoff = 50;
    int checked = 0;
    for (int round = 0; round < 120; ++round) {
        // Size runs from 4 to 8 and the shape moves on after each run of five sizes, so 120 rounds
        // reach all 16 shapes. The number of empties asked for follows the same cycle as the size:
        // 1 on size 4, up to 5 on size 8.
        const int size = 4 + round % 5;
        const int shape = (round / 5) % 16;
        startboard(size, shape);
        losemode = static_cast<int16_t>(round % 7 == 0);
        fastend = 1;
        oddbits2 = static_cast<int16_t>(round % 3 == 0);
        randomplay(rng, 1 + round % 5);
        countpieces();
        // Drops full boards and games that ended early with too many empties. The next line drops
        // positions where the side to move must pass, since the root would then have no move to
        // give a value.
        if (nsqrs == 0 || nsqrs > 5) continue;
        if (!haslegal(ccolor)) continue;
        int16_t before[1000];
        std::memcpy(before, board, sizeof before);
        const int16_t side = ccolor;
        // One move leaves at most four empties: every reply is searched exactly.
        const int want = solve(side, false);
        std::memcpy(board, before, sizeof before);
        // solve() changes ccolor as it recurses, so the side to move has to be put back before the
        // search.
        ccolor = side;
        searchroot();
        EXPECT_EQ(tbesteval[1], want) << "size " << size << " shape " << shape << " round " << round;
        EXPECT_EQ(std::memcmp(before, board, sizeof before), 0) << "the search restores the board";
        ++checked;
    }
    losemode = 0;
    oddbits2 = 0;
    // Skipped rounds prove nothing, so this makes sure enough positions really were compared.
    EXPECT_GT(checked, 40);
}

// An edited board whose empty squares outnumber what the counts leave of
// nempty: the exact search takes over by the counts and ends the game by
// them, with the list of empty squares short (the last-squares search) and
// longer than 64 squares (the general exact node), on every board. Without
// the last-square shortcut (odd bits 2), which takes the first empty square
// of the list as the only one, that is plain minimax to the counts' end.
TEST(Search, ExactSearchGoesByTheCountsWhereAnEditedBoardHasMoreEmptySquares) {
    struct Case {
        // empties is what the board really has open; counted is how many moves the piece counts
        // still allow. Keeping counted small also keeps the plain minimax affordable with up to 90
        // open squares.
        int size, empties, counted;
    } cases[] = {{8, 40, 3}, {8, 30, 4}, {10, 70, 3}, {11, 90, 2}, {12, 80, 3}};
    std::mt19937 rng(99);
    randflag = 0;
    timepermove = 0;
    iqcutoff = 50;
    fastend = 1;
    oddbits2 = 1;
    int checked = 0;
    for (const Case& c : cases) {
        for (int round = 0; round < 4; ++round) {
            startboard(c.size, 0);
            randomplay(rng, c.empties);
            countpieces();
            if (nsqrs != c.empties || !haslegal(ccolor)) continue;
            // Makes the counts disagree with the board. On the 10 by 10 case 30 pieces are down
            // and nempty becomes 33, although 70 squares are open. It has to follow randomplay(),
            // which should play by the ordinary rules.
            nempty = static_cast<int16_t>(nwhite + nblack + c.counted);
            int16_t before[1000];
            std::memcpy(before, board, sizeof before);
            const int16_t side = ccolor;
            const int want = solve(side, false, true);
            // Both settings of fastboards must reach the same minimax value from the same
            // position.
            for (const bool fast : {false, true}) {
                std::memcpy(board, before, sizeof before);
                ccolor = side;
                fastboards = fast;
                searchroot();
                EXPECT_EQ(tbesteval[1], want) << c.size << "x" << c.size << " with " << c.empties
                                              << " empty squares, fast " << fast;
                EXPECT_EQ(std::memcmp(before, board, sizeof before), 0);
            }
            ++checked;
        }
    }
    fastboards = true;
    oddbits2 = 0;
    EXPECT_GT(checked, 10);
}

// Searches each position three times: both switches off, oddbits alone, then both on. The value
// must agree across all three, while the move is compared between the first and last runs.
TEST(Search, OddbitsCostTimeOnly) {
    std::mt19937 rng(7);
    randflag = 0;
    timepermove = 0;
    iqcutoff = 40;
    for (int round = 0; round < 12; ++round) {
        startboard(8);
        // Leaves from 10 to 43 empty squares, so both late and fairly open positions are covered.
        randomplay(rng, 10 + round * 3);
        countpieces();
        if (!haslegal(ccolor)) continue;
        int16_t before[1000];
        std::memcpy(before, board, sizeof before);
        const int16_t side = ccolor;
        int16_t value[3], mx[3], my[3];
        for (int mode = 0; mode < 3; ++mode) {
            std::memcpy(board, before, sizeof before);
            ccolor = side;
            oddbits = static_cast<int16_t>(mode >= 1);
            oddbits2 = static_cast<int16_t>(mode == 2);
            searchroot();
            value[mode] = tbesteval[1];
            mx[mode] = tbestxmove[1];
            my[mode] = tbestymove[1];
        }
        EXPECT_EQ(value[0], value[1]);
        EXPECT_EQ(value[0], value[2]);
        EXPECT_EQ(mx[0], mx[2]);
        EXPECT_EQ(my[0], my[2]);
    }
}

TEST(Search, SameSearchTwiceGivesTheSameMoveAndNodes) {
    randflag = 0;
    timepermove = 0;
    iqcutoff = 60;
    int64_t nodes[2];
    int16_t x[2], y[2];
    for (int i = 0; i < 2; ++i) {
        startboard(10);
        // Seeded inside the loop so that both passes play the same 30 moves or so and arrive at
        // the same position.
        std::mt19937 rng(99);
        randomplay(rng, 70);
        // The counter is cleared after the setup, so the number read below belongs to this search.
        nodecount = 0;
        searchroot();
        nodes[i] = nodecount;
        x[i] = tbestxmove[1];
        y[i] = tbestymove[1];
    }
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(x[0], x[1]);
    EXPECT_EQ(y[0], y[1]);
    // Two searches that both found no move would agree as well; this rules that out.
    EXPECT_GT(x[0], 0);
}

TEST(Search, BestLineStartsWithTheChosenMoveAndStaysInItsRow) {
    randflag = 0;
    timepermove = 0;
    iqcutoff = 50;
    bestflag = 15;
    startboard(8);
    std::mt19937 rng(3);
    randomplay(rng, 40);
    searchroot();
    ASSERT_GT(tbestxmove[1], 0);
    // A line entry packs the row and column as row * 32 + column, so column 4 of row 3 is 100.
    // Columns stay below 32, which keeps the two parts apart.
    EXPECT_EQ(bestline[1][1], tbestymove[1] * 32 + tbestxmove[1]);
    int len = 0;
    for (int c = 1; c < 16 && bestline[1][c] > 0; ++c) ++len;
    EXPECT_GE(len, 2);
    // A zero ends the line. The count would reach 15 if no zero came within the row, so a limit of
    // 14 also proves that the line is terminated.
    EXPECT_LE(len, 14);
}

TEST(TimeTargets, WorkedExamples) {
    // In these rows targetticks comes from tenths of a second at 18.2 ticks a second, rounded
    // down: 65 tenths give 118. The other limits use the whole seconds, endtarg being 24 times and
    // zapticks 46 times targettime, so 6 seconds give 144 and 276. Being far behind or ahead on
    // time moves the 50 tenths no further than 35 or 85, and a time of 0 makes every target 0.
    struct Case { int32_t tpm; int16_t mode, moves; int32_t used; int32_t tt, ticks, endt, zap; } cases[] = {
        {5, 0, 0, 0, 5, 91, 120, 230},
        {5, 1, 4, 10, 6, 118, 144, 276},        // 65 tenths
        {5, 1, 4, 1000, 3, 63, 72, 138},        // far behind: 35 tenths
        {5, 1, 4, -1000, 8, 154, 192, 368},     // far ahead: 85 tenths
        {5, 1, 0, 0, 5, 91, 120, 230},          // first move after a reset
        {0, 1, 3, 10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        timepermove = c.tpm;
        timemode = c.mode;
        timermoves = c.moves;
        totaltime = c.used;
        movetargets();
        EXPECT_EQ(targettime, c.tt) << c.tpm << "/" << c.used;
        EXPECT_EQ(targetticks, c.ticks) << c.tpm << "/" << c.used;
        EXPECT_EQ(endtarg, c.endt);
        EXPECT_EQ(zapticks, c.zap);
    }
}

TEST(TimeTargets, LargestTimesDoNotOverflow) {
    timepermove = 999999;
    timemode = 1;
    timermoves = 30000;
    totaltime = 0;
    movetargets();
    // The far-ahead limit is 17 tenths per second allowed. The product before dividing is
    // 3093996906, too large for 32 bits, hence the 64-bit constant; the result, 30939969, fits
    // again.
    EXPECT_EQ(targetticks, static_cast<int32_t>(17LL * 999999 * 182 / 100));
    EXPECT_GT(zapticks, 0);
}

// The computer's turn sets its search up through the engine's own routine,
// as these tests do: on the same position both search the same tree.
TEST(RootSetup, TheComputersTurnSearchesTheTreeTheTestsSearch) {
    pc::Headless h;
    const int16_t book = bookflag;
    randflag = 0;
    // A book move would be played without a search, leaving no tree to compare. The old setting is
    // put back at the end.
    bookflag = 0;
    timepermove = 0;
    for (const int size : {6, 8, 11}) {
        iqcutoff = 40;
        startboard(size);
        std::mt19937 rng(static_cast<unsigned>(size));
        randomplay(rng, size * size / 2);
        ASSERT_TRUE(haslegal(ccolor)) << size;
        int16_t before[1000];
        std::memcpy(before, board, sizeof before);
        const int16_t side = ccolor;
        nodecount = 0;
        searchroot();
        const int64_t nodes = nodecount;
        // Copied out now, because execcomp() runs a search of its own over the same globals.
        const int16_t x = tbestxmove[1], y = tbestymove[1], v = tbesteval[1];

        std::memcpy(board, before, sizeof before);
        ccolor = side;
        nodecount = 0;
        countpieces();   // as the command pass before F2
        execcomp();
        EXPECT_EQ(nodecount, nodes) << size;
        EXPECT_EQ(bxpos, x) << size;
        EXPECT_EQ(bypos, y) << size;
        EXPECT_EQ(xeval, v) << size;
    }
    bookflag = book;
}

// The engine stands without the floors above it: with its hooks unset the
// search draws nothing and reads no key, so an ESC waiting does not stop
// it; handed the game's hooks, the same ESC abandons the move.
TEST(SearchAlone, WithoutHooksNothingIsShownAndNoKeyStopsTheSearch) {
    // Keeps the hooks found at the start and puts them back on leaving the test, so later tests
    // are not left with the empty set or with a waiting key.
    struct Hooks {
        const SearchHooks kept = searchhooks;
        ~Hooks() {
            searchhooks = kept;
            pc::flushkeys();
        }
    } hooks;
    struct Case { bool hooked; int16_t aborted; int keysleft; } cases[] = {{false, 0, 1}, {true, 1, 0}};
    randflag = 0;
    timepermove = 0;
    iqcutoff = 40;
    for (const Case& c : cases) {
        startboard(8);
        std::mt19937 rng(5);
        randomplay(rng, 40);
        searchhooks = c.hooked ? hooks.kept : SearchHooks{};
        pc::flushkeys();
        pc::pushkey(27);
        // Both screen memories are copied after the setup, so any difference found later comes
        // from the search itself.
        const std::vector<uint8_t> text(pc::b800, pc::b800 + sizeof pc::b800);
        const std::vector<uint8_t> planes(&pc::planes[0][0], &pc::planes[0][0] + sizeof pc::planes);
        searchroot();
        EXPECT_EQ(aborted, c.aborted) << "hooked " << c.hooked;
        EXPECT_EQ(pc::keyswaiting(), c.keysleft) << "hooked " << c.hooked;
        // With the hooks in place the search is free to draw and was stopped by the key, so the
        // checks for a chosen move and an untouched screen apply to the unhooked case alone.
        if (c.hooked) continue;
        EXPECT_GT(tbestxmove[1], 0);
        EXPECT_TRUE(std::equal(text.begin(), text.end(), pc::b800)) << "the search drew text";
        EXPECT_TRUE(std::equal(planes.begin(), planes.end(), &pc::planes[0][0])) << "the search drew graphics";
    }
}
