// The faster boards of the search (64-bit words up to 8 x 8, 128-bit words
// to 11 x 11, line words above) against the plain board, each through the
// same templated code of the seam: the same move lists, the same positions
// after a move, the same tests and flips, and the same searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/endgame.h"
#include "engine/movelist.h"
#include "engine/root.h"
#include "engine/search.h"
#include "engine/seam.h"
#include "engine/timing.h"
#include "eval/values.h"
#include "game/panel.h"
#include "game/start.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "ui/sound.h"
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

// The sizes each board takes, and from which size on the root picks it.
template <class B> struct Sizes;
template <> struct Sizes<Bits64> {
    static constexpr int lo = 4, hi = 8, picked = 4;
};
template <> struct Sizes<Bits128> {
    static constexpr int lo = 9, hi = 11, picked = 9;
};
template <> struct Sizes<LineBoard> {
    static constexpr int lo = 9, hi = 19, picked = 12;
};

// What board B holds on every playable square, read through the seam.
template <class B> std::vector<int> position() {
    std::vector<int> v;
    for (int y = 1; y <= boardy; ++y)
        for (int x = 1; x <= boardx; ++x)
            if (board[y * bmult + x] != -4) v.push_back(B::at(x, y));
    return v;
}

template <class B> class FastBoard : public ::testing::Test {
protected:
    void TearDown() override {
        randflag = 0;
        fastboards = true;
    }
};

using Boards = ::testing::Types<Bits64, Bits128, LineBoard>;
TYPED_TEST_SUITE(FastBoard, Boards);

// Every size and shape the board takes, both colours: the list it makes is
// the plain board's, entry for entry; playing an entry from what the list
// keeps gives the plain board's position; and on every list position the
// test, the flip and the restore of the node agree with the plain board.
TYPED_TEST(FastBoard, ListsMovesAndFlipsMatchThePlainBoard) {
    using B = TypeParam;
    constexpr int span = Sizes<B>::hi - Sizes<B>::lo + 1;
    std::mt19937 rng(2024 + span);
    int lists = 0, played = 0, flipped = 0;
    for (int round = 0; round < 32 * span; ++round) {
        const int size = Sizes<B>::lo + round % span, shape = (round / span) % 16;
        startboard(size, shape);
        randomplay(rng, static_cast<int>(rng() % (size * size)));
        // a shuffled square list on every other round
        randflag = static_cast<int16_t>(round % 2);
        const std::string what = std::to_string(size) + " shape " + std::to_string(shape);
        for (int side = 1; side <= 2; ++side) {
            ccolor = static_cast<int16_t>(side);
            pc::seedrandom(static_cast<uint32_t>(round));
            rootstate();
            ASSERT_TRUE(B::enter()) << what;
            B::genmoves();
            const int n = nmoves;
            std::vector<int16_t> fx(mvx + 1, mvx + 1 + n), fy(mvy + 1, mvy + 1 + n),
                fe(mveval + 1, mveval + 1 + n), ff(mvflip + 1, mvflip + 1 + n);
            const std::vector<int> before = position<B>();
            PlainBoard::genmoves();
            ASSERT_EQ(nmoves, n) << what;
            for (int i = 1; i <= n; ++i) {
                EXPECT_EQ(mvx[i], fx[i - 1]);
                EXPECT_EQ(mvy[i], fy[i - 1]);
                EXPECT_EQ(mveval[i], fe[i - 1]) << what << " move " << i;
                EXPECT_EQ(mvflip[i], ff[i - 1]);
            }
            ++lists;
            int16_t saved[kBoardCells];
            std::memcpy(saved, board, sizeof saved);
            // each entry played on both boards (the fast list made again,
            // as the plain one overwrote the store)
            for (int i = 1; i <= n; ++i) {
                ccolor = static_cast<int16_t>(side);
                B::genmoves();
                cxpos = fx[i - 1];
                cypos = fy[i - 1];
                B::play(i);
                const int16_t fastscore = ceval;
                const std::vector<int> fast = position<B>();
                EXPECT_NE(fast, before);
                PlainBoard::genmoves();
                cxpos = fx[i - 1];
                cypos = fy[i - 1];
                PlainBoard::play(i);
                EXPECT_EQ(ceval, fastscore) << what << " move " << i;
                EXPECT_EQ(position<PlainBoard>(), fast) << what << " move " << i;
                std::memcpy(board, saved, sizeof saved);
                B::leave();
                ASSERT_TRUE(B::enter());
                ++played;
            }
            // the exact search's steps on every list position
            for (int i = 1; i <= nsqrs; ++i) {
                ASSERT_EQ(B::empty(i), PlainBoard::empty(i)) << what << " position " << i;
                if (!PlainBoard::empty(i)) continue;
                EXPECT_EQ(B::test(i, side), PlainBoard::test(i, side)) << what << " position " << i;
                B::savenode();
                const int nf = B::flip(i, side);
                const std::vector<int> fast = position<B>();
                B::restorenode();
                EXPECT_EQ(position<B>(), before) << what << " position " << i;
                PlainBoard::savenode();
                EXPECT_EQ(PlainBoard::flip(i, side), nf) << what << " position " << i;
                EXPECT_EQ(position<PlainBoard>(), fast) << what << " position " << i;
                PlainBoard::restorenode();
                EXPECT_EQ(std::memcmp(board, saved, sizeof saved), 0);
                ++flipped;
            }
            B::leave();
        }
    }
    EXPECT_GT(lists, 100);
    EXPECT_GT(played, 500);
    EXPECT_GT(flipped, 500);
}

// Positions of the list exchanged, as the exact search compacts it: the
// board follows, its lists keep the list's new order (also a list of a
// position the board met before the exchanges), the board still knows a
// node's moves after more exchanges (a node's full search takes its killer
// after the exact searches below its shallow one), and the square list
// holds the new order once the board is left.
TYPED_TEST(FastBoard, ExchangedListPositionsKeepTheListOrder) {
    using B = TypeParam;
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        const int size = Sizes<B>::lo + round % (Sizes<B>::hi - Sizes<B>::lo + 1);
        startboard(size, round % 16);
        randomplay(rng, static_cast<int>(rng() % (size * size / 2)));
        ccolor = static_cast<int16_t>(1 + round % 2);
        rootstate();
        std::vector<int16_t> pos(sqrpos, sqrpos + nsqrs + 1), xs(sqrx, sqrx + nsqrs + 1),
            ys(sqry, sqry + nsqrs + 1);
        ASSERT_TRUE(B::enter());
        if (round % 2) B::genmoves();
        for (int k = 0; k < 6 && nsqrs > 1; ++k) {
            const int a = 1 + static_cast<int>(rng() % nsqrs), b = 1 + static_cast<int>(rng() % nsqrs);
            std::swap(pos[a], pos[b]);
            std::swap(xs[a], xs[b]);
            std::swap(ys[a], ys[b]);
            B::exchange(a, b);
            EXPECT_EQ(B::column(a), xs[a]);
            EXPECT_EQ(B::row(b), ys[b]);
        }
        for (int i = 1; i <= nsqrs; ++i) ASSERT_EQ(B::empty(i), board[pos[i]] == 0);
        B::genmoves();
        const std::vector<int16_t> fx(mvx + 1, mvx + 1 + nmoves), fy(mvy + 1, mvy + 1 + nmoves);
        // more exchanges, then back
        std::vector<std::pair<int, int>> more;
        for (int k = 0; k < 6 && nsqrs > 1; ++k)
            more.emplace_back(1 + static_cast<int>(rng() % nsqrs), 1 + static_cast<int>(rng() % nsqrs));
        for (const auto& [a, b] : more) B::exchange(a, b);
        for (size_t i = 0; i < fx.size(); ++i) EXPECT_TRUE(B::mayhold(fx[i], fy[i])) << "round " << round;
        for (auto m = more.rbegin(); m != more.rend(); ++m) B::exchange(m->first, m->second);
        B::leave();
        EXPECT_EQ(std::vector<int16_t>(sqrpos, sqrpos + nsqrs + 1), pos) << "round " << round;
        EXPECT_EQ(std::vector<int16_t>(sqrx, sqrx + nsqrs + 1), xs) << "round " << round;
        EXPECT_EQ(std::vector<int16_t>(sqry, sqry + nsqrs + 1), ys) << "round " << round;
        PlainBoard::genmoves();
        EXPECT_EQ(std::vector<int16_t>(mvx + 1, mvx + 1 + nmoves), fx) << "round " << round;
        EXPECT_EQ(std::vector<int16_t>(mvy + 1, mvy + 1 + nmoves), fy) << "round " << round;
    }
}

// A ring that is not whole or a square list the words cannot hold: the
// board declines, and the search stays on the plain board.
TYPED_TEST(FastBoard, DeclinesWhatItCannotMirror) {
    using B = TypeParam;
    struct Case {
        const char* what;
        void (*spoil)();
    };
    const Case cases[] = {
        {"a ring square made empty", [] { board[bmult * 2] = 0; }},
        {"a ring square holding a piece", [] { board[boardx + 1] = 1; }},
        {"a square twice in the list", [] { sqrpos[2] = sqrpos[1], sqrx[2] = sqrx[1], sqry[2] = sqry[1]; }},
        {"a list square off the board", [] { sqrx[1] = static_cast<int16_t>(boardx + 1); }},
        {"a list square whose index is not its column and row", [] { ++sqrpos[1]; }},
    };
    for (const Case& c : cases) {
        startboard(Sizes<B>::lo, 0);
        ccolor = 2;
        rootstate();
        ASSERT_TRUE(B::enter()) << c.what;
        B::leave();
        c.spoil();
        EXPECT_FALSE(B::enter()) << c.what;
    }
}

struct Outcome {
    int16_t value, x, y, depth, line[16][16], list[kSquareList + 1];
    int64_t nodes;
    int16_t after[kBoardCells];
};

// One root search on board B, or with `root` the board the root picks
// itself. An iterating search runs on a clock of its own that moves on a
// millisecond at every reading (each node of the main search reads it for
// the hard limit), so that both searches see the same times.
template <class B> Outcome search(const int16_t* start, int16_t side, int round, bool root) {
    std::memcpy(board, start, sizeof(int16_t) * kBoardCells);
    ccolor = side;
    pc::seedrandom(static_cast<uint32_t>(round));
    rootstate();
    // The clock never goes back: start a little past where the last one
    // stopped, on a whole number of ticks.
    pc::Headless clock;
    clock.advance((pc::nowms() / 10000 + 1) * 10000);
    clock.setidlelimit(int64_t{1} << 60);
    clock.setstep(1);
    starttime = readtime();
    targetticks = endtarg = 20;
    targettime = 10;
    zapticks = timepermove != 0 ? 40 : 0;   // past it, the search winds down
    nodecount = 0;
    if (root) {
        compmove();
    } else {
        EXPECT_TRUE(B::enter());
        compmove<B>();
        B::leave();
    }
    iqcutoff = iqwas;   // a decisive value raises it during the search
    Outcome o{};
    o.value = tbesteval[1];
    o.x = tbestxmove[1];
    o.y = tbestymove[1];
    o.depth = maxply;
    o.nodes = nodecount;
    std::memcpy(o.line, bestline, sizeof bestline);
    std::memcpy(o.list, sqrpos, sizeof sqrpos);
    std::memcpy(o.after, board, sizeof board);
    return o;
}

// The line words keep the lists they make for positions met again: a list
// met again after thousands of others (the kept ones overwritten, their
// moves' store gone round) is the list first made, entry for entry, at the
// root and one ply down.
TEST(LineWords, ListsMetAgainAfterManyOthersAreTheListsFirstMade) {
    struct List {
        std::vector<int16_t> x, y, eval, flip;
        bool operator==(const List&) const = default;
    };
    auto list = [] {
        return List{{mvx + 1, mvx + 1 + nmoves},
                    {mvy + 1, mvy + 1 + nmoves},
                    {mveval + 1, mveval + 1 + nmoves},
                    {mvflip + 1, mvflip + 1 + nmoves}};
    };
    std::mt19937 rng(91);
    for (const int size : {12, 19}) {
        startboard(size, 0);
        randomplay(rng, size * size / 3);
        const int16_t side = ccolor;
        rootstate();
        ASSERT_TRUE(LineBoard::enter());
        cply = 1;
        LineBoard::genmoves();
        const List root = list();
        ASSERT_GT(root.x.size(), 1u);
        std::vector<List> child(root.x.size());
        std::vector<bool> seen(root.x.size());
        for (int walk = 0; walk < 3000; ++walk) {
            // a random line of up to 12 moves from the root, then back
            const int depth = 1 + static_cast<int>(rng() % 12);
            int colour = side, made = 0, first = 0;
            for (; made < depth; ++made) {
                cply = static_cast<int16_t>(1 + made);
                ccolor = static_cast<int16_t>(colour);
                LineBoard::genmoves();
                if (made == 1) {
                    if (!seen[first]) child[first] = list();
                    seen[first] = true;
                    ASSERT_EQ(list(), child[first]) << size << " walk " << walk;
                }
                if (nmoves == 0) break;
                const int i = 1 + static_cast<int>(rng() % nmoves);
                if (made == 0) first = i - 1;
                LineBoard::savenode();
                cxpos = mvx[i];
                cypos = mvy[i];
                LineBoard::play(i);
                colour = 3 - colour;
            }
            for (int p = made; p >= 1; --p) {
                cply = static_cast<int16_t>(p);
                LineBoard::restorenode();
            }
            cply = 1;
            ccolor = side;
            LineBoard::genmoves();
            ASSERT_EQ(list(), root) << size << " walk " << walk;
        }
        LineBoard::leave();
    }
}

// What a read of board B sees right after the entry i of the root's list is
// played at ply 1 (each read first, before anything else reads the board),
// and the position once the move is taken back: kind 0 the empty squares,
// 1 the tests of the other side, 2 its list, 3 a flip of its one ply down
// and the position then, 4 nothing read at all; with first, the position
// read before all that.
template <class B> std::vector<int> afterplay(int side, int i, int kind, bool first) {
    std::vector<int> seen;
    cply = 1;
    ccolor = static_cast<int16_t>(side);
    B::genmoves();
    B::savenode();
    cxpos = mvx[i];
    cypos = mvy[i];
    B::play(i);
    seen.push_back(ceval);
    if (first) position<B>();
    const int other = 3 - side;
    if (kind == 0) {
        for (int j = 1; j <= nsqrs; ++j) seen.push_back(B::empty(j));
    } else if (kind == 1) {
        for (int j = 1; j <= nsqrs; ++j)
            if (B::empty(j)) seen.push_back(B::test(j, other));
    } else if (kind == 2) {
        cply = 2;
        ccolor = static_cast<int16_t>(other);
        B::genmoves();
        for (int j = 1; j <= nmoves; ++j) seen.insert(seen.end(), {mvx[j], mvy[j], mveval[j], mvflip[j]});
        cply = 1;
    } else if (kind == 3) {
        cply = 2;
        B::savenode();
        for (int j = 1; j <= nsqrs; ++j)
            if (B::empty(j) && B::test(j, other)) {
                seen.push_back(B::flip(j, other));
                const std::vector<int> there = position<B>();
                seen.insert(seen.end(), there.begin(), there.end());
                break;
            }
        B::restorenode();
        cply = 1;
    }
    B::restorenode();
    const std::vector<int> back = position<B>();
    seen.insert(seen.end(), back.begin(), back.end());
    return seen;
}

// The line words make a move when they are next read: whatever reads them
// first after a move sees the position with the move made, as the plain
// board does, and a move taken back unread leaves the root's position. (A
// flip one ply down is held against the move read at once: the plain
// board keeps a node's board by the search's stack, not by ply.)
TEST(LineWords, EveryReadAfterAMoveSeesTheMoveMade) {
    std::mt19937 rng(44);
    int checked = 0;
    for (int round = 0; round < 30; ++round) {
        const int size = 12 + round % 8;
        startboard(size, round % 16);
        randomplay(rng, 4 + static_cast<int>(rng() % (size * size / 2)));
        const int16_t side = ccolor;
        rootstate();
        int16_t saved[kBoardCells];
        std::memcpy(saved, board, sizeof saved);
        PlainBoard::genmoves();
        const int n = nmoves;
        if (n == 0) continue;
        const int i = 1 + static_cast<int>(rng() % n);
        for (int kind = 0; kind <= 4; ++kind) {
            ASSERT_TRUE(LineBoard::enter());
            const std::vector<int> fast = afterplay<LineBoard>(side, i, kind, false);
            LineBoard::leave();
            ASSERT_TRUE(LineBoard::enter());
            const std::vector<int> made = afterplay<LineBoard>(side, i, kind, true);
            LineBoard::leave();
            EXPECT_EQ(fast, made) << size << " round " << round << " kind " << kind;
            if (kind != 3) {
                const std::vector<int> plain = afterplay<PlainBoard>(side, i, kind, false);
                EXPECT_EQ(fast, plain) << size << " round " << round << " kind " << kind;
            }
            EXPECT_EQ(std::memcmp(board, saved, sizeof saved), 0);
            std::memcpy(board, saved, sizeof saved);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

// Whole searches on the board and on the plain board, over its sizes, the
// shapes and the switches: the same result, depth, node count, best line,
// board and square-list order afterwards; some iterating against the clock
// up to its hard limit, some with the board that the root picks itself.
TYPED_TEST(FastBoard, SearchesMatchThePlainBoard) {
    using B = TypeParam;
    constexpr int span = Sizes<B>::hi - Sizes<B>::lo + 1;
    std::mt19937 rng(77 + span);
    bestflag = 15;
    const int16_t keep[7] = {killerflag, trimflag, shortflag, fastend, oddbits2, losemode, oddbits};
    const int rounds = span > 5 ? 90 : 60;
    for (int round = 0; round < rounds; ++round) {
        const int size = Sizes<B>::lo + round % span, shape = (round * 7) % 16;
        startboard(size, shape);
        // late positions too, where the exact search runs
        randomplay(rng, round % 3 == 0 ? std::max(0, nempty - 4 - 2 - static_cast<int>(rng() % 6))
                                       : static_cast<int>(rng() % std::max(1, nempty - 6)));
        killerflag = static_cast<int16_t>(round % 5 != 1);
        trimflag = static_cast<int16_t>(round % 5 != 2);
        shortflag = static_cast<int16_t>(round % 5 != 3);
        fastend = static_cast<int16_t>(round % 7 != 4);
        oddbits2 = static_cast<int16_t>(round % 4 == 0);
        oddbits = static_cast<int16_t>(round % 9 == 8);
        losemode = static_cast<int16_t>(round % 6 == 5);
        iqcutoff = static_cast<int16_t>(size <= 8 ? 60 : size <= 11 ? 40 : 28);
        // a shuffled square list and the random root term on every other round
        randflag = static_cast<int16_t>(round % 2);
        timepermove = round % 4 == 3 ? 1 : 0;
        int16_t start[kBoardCells];
        std::memcpy(start, board, sizeof start);
        const int16_t side = ccolor;
        const bool root = size >= Sizes<B>::picked && round % 3 != 1;
        fastboards = false;
        const Outcome plain = search<PlainBoard>(start, side, round, true);
        fastboards = true;
        const Outcome fast = search<B>(start, side, round, root);
        const std::string what = std::to_string(size) + "x" + std::to_string(size) + " shape " +
                                 std::to_string(shape) + " round " + std::to_string(round);
        EXPECT_EQ(plain.value, fast.value) << what;
        EXPECT_EQ(plain.x, fast.x) << what;
        EXPECT_EQ(plain.y, fast.y) << what;
        EXPECT_EQ(plain.depth, fast.depth) << what;
        EXPECT_EQ(plain.nodes, fast.nodes) << what;
        EXPECT_EQ(std::memcmp(plain.line, fast.line, sizeof plain.line), 0) << what;
        EXPECT_EQ(std::memcmp(plain.list, fast.list, sizeof plain.list), 0) << what;
        EXPECT_EQ(std::memcmp(plain.after, start, sizeof start), 0) << what;
        EXPECT_EQ(std::memcmp(fast.after, start, sizeof start), 0) << what;
    }
    killerflag = keep[0];
    trimflag = keep[1];
    shortflag = keep[2];
    fastend = keep[3];
    oddbits2 = keep[4];
    losemode = keep[5];
    oddbits = keep[6];
    bestflag = 0;
    timepermove = 5;
}

// The exact search alone, entered as the main search enters it, on the
// board and on the plain board: positions with up to four empty squares on
// every size and shape the board takes, either side to move, a node above
// that passed or not, and windows, plies and switches that decide where
// the search stops, how deep it is counted and what it records. The value,
// the nodes, maxply, the best-move records of every ply it reaches, the
// ends of the best lines, the board and the square list's order after it
// are the plain board's.
TYPED_TEST(FastBoard, ExactSearchAloneMatchesThePlainBoard) {
    using B = TypeParam;
    constexpr int span = Sizes<B>::hi - Sizes<B>::lo + 1;
    struct Window {
        int lo, hi;
    };
    const Window windows[] = {{-32000, 32000}, {-19999, 19999}, {-32767, 32767}, {-5, 5},
                              {20004, 32767},  {-32767, -20020}, {3, 3},        {-20000, 20000}};
    // the best value so far of the node above
    const int upbests[] = {32000, -32000, 20010, 0, -20004, 20002, -20000};
    struct Switches {
        int16_t trim, odd2, zap, lose;
    };
    const Switches switches[] = {{1, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}};
    const int plies[] = {2, 9, 14, 15, 16, 30};
    std::mt19937 rng(4 + span);
    const int16_t keep[4] = {trimflag, oddbits2, zapmove, losemode};
    int searched = 0;
    for (int round = 0; round < 400; ++round) {
        const int size = Sizes<B>::lo + round % span, shape = (round / span) % 16;
        startboard(size, shape);
        // to the last squares, or as near as the game gets
        randomplay(rng, nempty - 4 - 4 + static_cast<int>(rng() % 8));
        countpieces();
        if (nsqrs > 4) continue;
        const Window& w = windows[rng() % 8];
        const int upbest = upbests[rng() % 7];
        const Switches& sw = switches[rng() % 5];
        const int p = plies[rng() % 6], side = 1 + static_cast<int>(rng() % 2);
        const bool uppass = rng() % 4 == 0;
        // maxply before the search: below, within or past the plies it reaches
        const int16_t startmax = static_cast<int16_t>(rng() % 2 ? 0 : p + static_cast<int>(rng() % 10) - 1);
        bestflag = static_cast<int16_t>(rng() % 2 ? 0 : 15);
        trimflag = sw.trim;
        oddbits2 = sw.odd2;
        losemode = sw.lose;
        ccolor = static_cast<int16_t>(side);
        rootstate();
        int16_t start[kBoardCells];
        std::memcpy(start, board, sizeof start);
        const std::vector<int16_t> list(sqrpos, sqrpos + kSquareList + 1), xs(sqrx, sqrx + kSquareList + 1),
            ys(sqry, sqry + kSquareList + 1);
        const int16_t count = nsqrs;
        struct Result {
            int16_t value, depth, records[3][kPlyTables], line[16][16], list[kSquareList + 1];
            int64_t nodes;
            std::vector<int> position;
        };
        auto run = [&](bool fast) {
            std::memcpy(board, start, sizeof start);
            std::copy(list.begin(), list.end(), sqrpos);
            std::copy(xs.begin(), xs.end(), sqrx);
            std::copy(ys.begin(), ys.end(), sqry);
            nsqrs = count;
            for (int q = 0; q < kPlyTables; ++q) {
                tbesteval[q] = 7;
                tbestxmove[q] = tbestymove[q] = 9;
            }
            for (auto& row : bestline)
                for (int16_t& c : row) c = 5;
            cply = static_cast<int16_t>(p);
            maxply = startmax;
            shortply = 1;
            zapmove = sw.zap;
            nodecount = 0;
            Result o{};
            if (fast) {
                EXPECT_TRUE(B::enter());
                o.value = fastsearch<B>(side, nwhite, nblack, w.lo, w.hi, upbest, uppass);
                o.position = position<B>();
                B::leave();
            } else {
                o.value = fastsearch<PlainBoard>(side, nwhite, nblack, w.lo, w.hi, upbest, uppass);
                o.position = position<PlainBoard>();
            }
            zapmove = 0;
            o.depth = maxply;
            o.nodes = nodecount;
            std::memcpy(o.records[0], tbesteval, sizeof o.records[0]);
            std::memcpy(o.records[1], tbestxmove, sizeof o.records[1]);
            std::memcpy(o.records[2], tbestymove, sizeof o.records[2]);
            std::memcpy(o.line, bestline, sizeof bestline);
            std::memcpy(o.list, sqrpos, sizeof o.list);
            return o;
        };
        const Result plain = run(false), fast = run(true);
        const std::string what = std::to_string(size) + "x" + std::to_string(size) + " shape " +
                                 std::to_string(shape) + " round " + std::to_string(round);
        EXPECT_EQ(fast.value, plain.value) << what;
        EXPECT_EQ(fast.nodes, plain.nodes) << what;
        EXPECT_EQ(fast.depth, plain.depth) << what;
        EXPECT_EQ(std::memcmp(fast.records, plain.records, sizeof plain.records), 0) << what;
        EXPECT_EQ(std::memcmp(fast.line, plain.line, sizeof plain.line), 0) << what;
        EXPECT_EQ(std::memcmp(fast.list, plain.list, sizeof plain.list), 0) << what;
        EXPECT_EQ(fast.position, plain.position) << what;
        EXPECT_EQ(std::memcmp(board, start, sizeof start), 0) << what;
        ++searched;
    }
    trimflag = keep[0];
    oddbits2 = keep[1];
    zapmove = keep[2];
    losemode = keep[3];
    bestflag = 0;
    EXPECT_GT(searched, 200);
}

}  // namespace
