// The faster boards of the search (bitboards up to 8 x 8, wide bitboards to
// 11 x 11, line words above) against the plain board: the same move lists,
// the same positions after a move, and the same searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/bitboard.h"
#include "engine/linebits.h"
#include "engine/movelist.h"
#include "engine/root.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "engine/widebits.h"
#include "eval/values.h"
#include "game/panel.h"
#include "game/start.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "searchroot.h"

using namespace kx;
using kxtest::rootstate;

namespace {

void startboard(int size, int shape) {
    boardx = boardy = static_cast<int16_t>(size);
    bmult = static_cast<int16_t>(size + 2);
    cornmode = static_cast<int16_t>(shape);
    newboard();
}

// Random legal moves, passing when needed, for `moves` moves or to the end.
void randomplay(std::mt19937& rng, int moves) {
    for (int n = 0; n < moves; ++n) {
        countpieces();
        std::vector<int> legal;
        for (int side = 0; side < 2 && legal.empty(); ++side) {
            for (int i = 1; i <= nsqrs; ++i) {
                tpos = sqrpos[i];
                cxpos = sqrx[i];
                cypos = sqry[i];
                execmove = 0;
                fevalpos();
                if (islegal) legal.push_back(i);
            }
            if (legal.empty()) ccolor = static_cast<int16_t>(3 - ccolor);
        }
        if (legal.empty()) return;
        const int i = legal[rng() % legal.size()];
        cxpos = sqrx[i];
        cypos = sqry[i];
        putpiece(sqrx[i], sqry[i], ccolor, 0);
        ccolor = static_cast<int16_t>(3 - ccolor);
    }
}

// Which faster board a size gets; enters it on the current position.
bool enterfast() { return bbenter() || wbenter() || lbenter(); }

void leavefast() {
    bbleave();
    wbleave();
    lbleave();
}

struct Words {
    uint64_t b[2];
    wide w[2];
    uint32_t l[2][kLines];
    bool operator==(const Words& o) const {
        return b[0] == o.b[0] && b[1] == o.b[1] && w[0] == o.w[0] && w[1] == o.w[1] &&
               std::memcmp(l, o.l, sizeof l) == 0;
    }
};

Words words() {
    Words s{};
    s.b[0] = bbon ? bbwhite : 0;
    s.b[1] = bbon ? bbblack : 0;
    s.w[0] = wbon ? wbwhite : 0;
    s.w[1] = wbon ? wbblack : 0;
    if (lbon) std::memcpy(s.l, lbw, sizeof s.l);
    return s;
}

// Every size and shape, both colours: the list the faster board makes is
// the plain generator's, entry for entry, and playing an entry from what
// the list keeps gives the position the plain move test gives.
TEST(FastBoard, MoveListsAndMovesMatchThePlainBoard) {
    std::mt19937 rng(2024);
    int lists = 0, played = 0;
    for (int round = 0; round < 16 * 16 * 2; ++round) {
        const int size = 4 + round % 16, shape = (round / 16) % 16;
        startboard(size, shape);
        randomplay(rng, static_cast<int>(rng() % (size * size)));
        // a shuffled square list on every other round
        randflag = static_cast<int16_t>(round % 2);
        for (int side = 1; side <= 2; ++side) {
            ccolor = static_cast<int16_t>(side);
            pc::seedrandom(static_cast<uint32_t>(round));
            rootstate();
            ASSERT_TRUE(enterfast()) << size << " shape " << shape;
            genmoves();
            const int n = nmoves;
            std::vector<int16_t> fx(mvx + 1, mvx + 1 + n), fy(mvy + 1, mvy + 1 + n),
                fe(mveval + 1, mveval + 1 + n), ff(mvflip + 1, mvflip + 1 + n);
            std::vector<uint64_t> masks(xmvmask + 1, xmvmask + 1 + n);
            std::vector<wide> wmasks(xmvwide + 1, xmvwide + 1 + n);
            const Words before = words();
            leavefast();
            genmoves();
            ASSERT_EQ(nmoves, n) << size << " shape " << shape;
            for (int i = 1; i <= n; ++i) {
                EXPECT_EQ(mvx[i], fx[i - 1]);
                EXPECT_EQ(mvy[i], fy[i - 1]);
                EXPECT_EQ(mveval[i], fe[i - 1]) << size << " shape " << shape << " move " << i;
                EXPECT_EQ(mvflip[i], ff[i - 1]);
            }
            ++lists;
            // each move, played both ways, then the faster board built afresh
            int16_t saved[kBoardCells];
            std::memcpy(saved, board, sizeof saved);
            for (int i = 1; i <= n; ++i) {
                std::memcpy(board, saved, sizeof saved);
                ccolor = static_cast<int16_t>(side);
                pc::seedrandom(static_cast<uint32_t>(round));
                rootstate();
                ASSERT_TRUE(enterfast());
                const int x = fx[i - 1], y = fy[i - 1];
                if (bbon) bbplay((y - 1) * 8 + x - 1, masks[i - 1], side);
                if (wbon) wbplay((y - 1) * size + x - 1, wmasks[i - 1], side);
                if (lbon) {
                    int sum;
                    EXPECT_EQ(lbtest(x, y, side, sum), ff[i - 1]);
                    lbplay(x, y, side);
                }
                const Words fast = words();
                leavefast();
                EXPECT_FALSE(fast == before);
                tpos = static_cast<int16_t>(y * bmult + x);
                cxpos = static_cast<int16_t>(x);
                cypos = static_cast<int16_t>(y);
                execmove = 1;
                fevalpos();
                board[tpos] = static_cast<int16_t>(side);
                ASSERT_TRUE(enterfast());
                EXPECT_TRUE(words() == fast) << size << " shape " << shape << " move " << i;
                leavefast();
                ++played;
            }
            std::memcpy(board, saved, sizeof saved);
        }
    }
    randflag = 0;
    EXPECT_GT(lists, 900);
    EXPECT_GT(played, 5000);
}

// Whole searches on the faster boards and on the plain board, over every
// size and shape and the switches: the same result, depth, node count, best
// line, board and square-list order afterwards.
TEST(FastBoard, SearchesMatchThePlainBoard) {
    std::mt19937 rng(77);
    timepermove = 0;
    bestflag = 15;
    const int16_t keep[6] = {killerflag, trimflag, shortflag, fastend, oddbits2, losemode};
    for (int round = 0; round < 160; ++round) {
        const int size = 4 + round % 16, shape = (round * 7) % 16;
        startboard(size, shape);
        // late positions too, where the exact search runs
        const int cells = size * size;
        randomplay(rng, round % 3 == 0 ? std::max(0, nempty - 4 - 2 - static_cast<int>(rng() % 6))
                                       : static_cast<int>(rng() % cells));
        killerflag = static_cast<int16_t>(round % 5 != 1);
        trimflag = static_cast<int16_t>(round % 5 != 2);
        shortflag = static_cast<int16_t>(round % 5 != 3);
        fastend = static_cast<int16_t>(round % 7 != 4);
        oddbits2 = static_cast<int16_t>(round % 4 == 0);
        losemode = static_cast<int16_t>(round % 6 == 5);
        iqcutoff = static_cast<int16_t>(size <= 8 ? 45 : 25);
        // a shuffled square list and the random root term on every other round
        randflag = static_cast<int16_t>(round % 2);
        int16_t start[kBoardCells];
        std::memcpy(start, board, sizeof start);
        const int16_t side = ccolor;
        struct Result {
            int16_t value, x, y, depth, line[16][16], list[kSquareList + 1];
            int64_t nodes;
            int16_t after[kBoardCells];
        } r[2];
        for (int fast = 0; fast < 2; ++fast) {
            std::memcpy(board, start, sizeof start);
            ccolor = side;
            bbfast = fast == 1;
            pc::seedrandom(static_cast<uint32_t>(round));
            rootstate();
            nodecount = 0;
            compmove();
            iqcutoff = iqwas;   // a decisive value raises it during the search
            r[fast].value = tbesteval[1];
            r[fast].x = tbestxmove[1];
            r[fast].y = tbestymove[1];
            r[fast].depth = maxply;
            r[fast].nodes = nodecount;
            std::memcpy(r[fast].line, bestline, sizeof bestline);
            std::memcpy(r[fast].list, sqrpos, sizeof sqrpos);
            std::memcpy(r[fast].after, board, sizeof board);
        }
        bbfast = true;
        const std::string what = std::to_string(size) + "x" + std::to_string(size) + " shape " +
                                 std::to_string(shape) + " round " + std::to_string(round);
        EXPECT_EQ(r[0].value, r[1].value) << what;
        EXPECT_EQ(r[0].x, r[1].x) << what;
        EXPECT_EQ(r[0].y, r[1].y) << what;
        EXPECT_EQ(r[0].depth, r[1].depth) << what;
        EXPECT_EQ(r[0].nodes, r[1].nodes) << what;
        EXPECT_EQ(std::memcmp(r[0].line, r[1].line, sizeof r[0].line), 0) << what;
        EXPECT_EQ(std::memcmp(r[0].list, r[1].list, sizeof r[0].list), 0) << what;
        EXPECT_EQ(std::memcmp(r[0].after, start, sizeof start), 0) << what;
        EXPECT_EQ(std::memcmp(r[1].after, start, sizeof start), 0) << what;
    }
    killerflag = keep[0];
    trimflag = keep[1];
    shortflag = keep[2];
    fastend = keep[3];
    oddbits2 = keep[4];
    losemode = keep[5];
    bestflag = 0;
    randflag = 0;
}

}  // namespace
