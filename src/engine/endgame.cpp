#include "engine/endgame.h"

#include <type_traits>

#include "engine/movelist.h"
#include "engine/search.h"
#include "engine/seam.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/shared.h"

namespace kx {

int16_t oldsqrs, csqr;

namespace {

// What an exact node knows of itself, by ply: the side to move, the piece
// difference (white less black) and the empty squares by the counts, the
// window, the best value so far and whether the node passes. The exact
// search keeps these rather than the ply tables: nothing after the exact
// search reads those entries, and only the ply's best-move record (the
// killer of later nodes at the ply), the best line's end, maxply and the
// node count come out of it. The entry one ply above the first exact node
// holds the best value and pass of the main node there.
struct Ply {
    int colour, diff, empty, lo, hi, best, pass;
};
Ply plies[kPlyTables];

int16_t finalof(int diff) {
    const int v = diff == 0 ? 0 : diff > 0 ? diff + 20000 : diff - 20000;
    return static_cast<int16_t>(losemode ? -v : v);
}

// The piece difference after a move of colour c that turned n pieces.
inline int diffafter(int diff, int c, int n) { return c == 1 ? diff + 2 * n + 1 : diff - 2 * n - 1; }

// The cut rules of cutsafter for the exact node n at ply p.
inline bool cuts(int p, const Ply& n, int v) {
    if (p > shortply) {
        const Ply& up = plies[p - 1];
        if (n.colour == 1) {
            if ((up.best <= v && !up.pass) || v >= n.hi) return true;
        } else {
            if ((up.best >= v && !up.pass) || v <= n.lo) return true;
        }
    }
    return n.lo >= n.hi;
}

// The squares of the compacted list still empty at a node, in list order: a
// child's list is its parent's without the square just played. Up to 64
// list positions they are the bits of a word (bit i - 1 for position i);
// past that, rows of list positions by ply. eachat(p, take) hands take each
// position i (and its place j in the row) until take says stop; the
// position known to be no move for the side to move is left out.
struct Bits64List {
    uint64_t left, skip;
    template <class F> bool eachat(int, F take) const {
        for (uint64_t m = left & ~skip; m; m &= m - 1)
            if (take(__builtin_ctzll(m) + 1, 0)) return true;
        return false;
    }
    Bits64List without(int i, int, int) const { return {left & ~(uint64_t{1} << (i - 1)), 0}; }
    bool none() const { return left == 0; }
    int first(int) const { return __builtin_ctzll(left) + 1; }
    Bits64List skipfirst() const { return {left, left & (0 - left)}; }
    Bits64List passed(int) const { return {left, 0}; }
};

int16_t rows[kPlyTables][kSquareList + 1];

struct RowList {
    int k;         // squares in the row of the node's ply
    bool skip1;    // the first is no move for the side to move
    template <class F> bool eachat(int p, F take) const {
        for (int j = skip1 ? 1 : 0; j < k; ++j)
            if (take(rows[p][j], j)) return true;
        return false;
    }
    RowList without(int, int j, int p) const {
        for (int m = 0; m < j; ++m) rows[p + 1][m] = rows[p][m];
        for (int m = j + 1; m < k; ++m) rows[p + 1][m - 1] = rows[p][m];
        return {k - 1, false};
    }
    bool none() const { return k == 0; }
    int first(int p) const { return rows[p][0]; }
    RowList skipfirst() const { return {k, true}; }
    RowList passed(int p) const {
        for (int m = 0; m < k; ++m) rows[p + 1][m] = rows[p][m];
        return {k, false};
    }
};

template <class B> using Pos = typename B::Pos;

template <class B, class L> int16_t fcompmove(int p, Pos<B> at, L list);

// The child one ply down (after a move or a pass), then the node's
// position back.
template <class B, class L> int16_t fuptree(int p, const Pos<B>& to, const Pos<B>& from, const L& list) {
    const int16_t v = fcompmove<B>(p + 1, to, list);
    B::back(from, p);
    return v;
}

// The node at ply p has just moved (from `from` to `to`) and one empty
// square is left for the opponent, the child at p + 1 with `list`: when the
// opponent can take the square, the game ends without a node.
template <class B, class L> int16_t lastmove(int p, const Pos<B>& to, const Pos<B>& from, const L& list) {
    // An edited board can make the count of empty squares disagree with the
    // board; then there is no last square to take here.
    if (list.none()) return fuptree<B>(p, to, from, list);
    const Ply& child = plies[p + 1];
    const int n = B::test(to, list.first(p + 1), child.colour);
    if (!n) return fuptree<B>(p, to, from, list.skipfirst());
    B::back(from, p);
    return finalof(diffafter(child.diff, child.colour, n));
}

// The exact node at ply p on position `at`, its state plies[p], its empty
// squares `list`.
template <class B, class L> int16_t fcompmove(int p, Pos<B> at, L list) {
    ++nodecount;
    if (p <= bestflag) bestline[p][p] = 0;
    Ply& n = plies[p];
    if (n.empty <= 0) return finalof(n.diff);
    if (p > maxply) maxply = static_cast<int16_t>(p);
    const Pos<B>& here = B::hold(at, p);
    n.best = n.colour == 1 ? -32000 : 32000;
    n.pass = 0;
    tbesteval[p] = static_cast<int16_t>(n.best);
    tbestxmove[p] = 0;
    tbestymove[p] = 0;
    Ply& child = plies[p + 1];
    bool moved = false;
    int16_t cut = 0;
    const bool stopped = list.eachat(p, [&](int i, int j) {
        Pos<B> to;
        const int f = B::flip(to, here, i, n.colour, p);
        if (!f) return false;
        moved = true;
        child.colour = 3 - n.colour;
        child.diff = diffafter(n.diff, n.colour, f);
        child.empty = n.empty - 1;
        child.lo = n.lo;
        child.hi = n.hi;
        const L rest = list.without(i, j, p);
        const int v = child.empty == 1 && oddbits2 == 0 ? lastmove<B>(p, to, here, rest)
                                                         : fuptree<B>(p, to, here, rest);
        if (trimflag) {
            if (n.colour == 2) {
                if (v < n.hi) n.hi = v;
            } else {
                if (v > n.lo) n.lo = v;
            }
        }
        if (n.colour == 1 ? v > n.best : v < n.best) {
            if (zapmove == 0) {
                n.best = v;
                tbesteval[p] = static_cast<int16_t>(v);
                tbestxmove[p] = static_cast<int16_t>(B::column(i));
                tbestymove[p] = static_cast<int16_t>(B::row(i));
            }
            if (cuts(p, n, v)) {
                cut = static_cast<int16_t>(v);
                return true;
            }
        }
        return false;
    });
    if (stopped) return cut;
    if (!moved) {
        if (plies[p - 1].pass) return finalof(n.diff);
        n.pass = 1;
        child = n;
        child.colour = 3 - n.colour;
        return fuptree<B>(p, here, here, list.passed(p));
    }
    return static_cast<int16_t>(n.best);
}

// The last squares on the word boards: the tree of fcompmove, for a node of
// colour C with E empty squares (their list positions a byte each, in list
// order) whose parent passed (Passed). The position travels in registers,
// the side and the number of squares are constants, and the node count and
// the depth reached are handed back once at the end. It runs where the
// list holds exactly the squares the counts leave empty, the window
// narrows, results are recorded and the last-square shortcut is on.
struct Squares {
    uint32_t packed;
    int at(int j) const { return static_cast<int>(packed >> (8 * j) & 0xFF); }
    Squares without(int j) const {
        const uint32_t low = (uint32_t{1} << (8 * j)) - 1;
        return {(packed & low) | ((packed >> 8) & ~low)};
    }
};

struct Run {
    int nodes;     // nodes searched
    int deepest;   // deepest ply of a node
    int moving;    // deepest ply of a node with an empty square
    int lose;      // play to lose: the final values negated
    int16_t column[5], row[5];   // of each list position; 0 for none
};

inline int finalvalue(const Run& r, int diff) {
    const int v = diff + 20000 * ((diff > 0) - (diff < 0));
    return r.lose ? -v : v;
}

template <int C> constexpr int worst() { return C == 1 ? -32000 : 32000; }

// The ply's best-move record as the node leaves it; nothing in the exact
// search reads it on the way.
inline void record(int p, int best, int i, const Run& r) {
    tbesteval[p] = static_cast<int16_t>(best);
    tbestxmove[p] = r.column[i];
    tbestymove[p] = r.row[i];
}

inline int deeper(int a, int b) { return a > b ? a : b; }

// A node with two empty squares has moved (to `to`, difference d) and left
// the square k to the opponent: the game's end by the shortcut, or the
// opponent's node that passes and C's node after it.
template <class B, int C> int lastone(Run& r, int p, const Pos<B>& to, int d, int k) {
    constexpr int O = 3 - C;
    const int n = B::test(to, k, O);
    if (n) return finalvalue(r, diffafter(d, O, n));
    record(p + 1, worst<O>(), 0, r);
    r.moving = deeper(r.moving, p + 2);
    const int m = B::test(to, k, C);
    if (!m) {
        r.nodes += 2;
        r.deepest = deeper(r.deepest, p + 2);
        record(p + 2, worst<C>(), 0, r);
        return finalvalue(r, d);
    }
    r.nodes += 3;
    r.deepest = deeper(r.deepest, p + 3);
    const int v = finalvalue(r, diffafter(d, C, m));
    record(p + 2, v, k, r);
    return v;
}

template <class B, int E, int C, bool Passed>
int endnode(Run& r, int p, const Pos<B>& at, int d, int lo, int hi, int upbest, Squares sq) {
    ++r.nodes;
    r.deepest = deeper(r.deepest, p);
    if constexpr (E == 0) {
        return finalvalue(r, d);
    } else {
        constexpr int O = 3 - C;
        r.moving = deeper(r.moving, p);
        int best = worst<C>(), besti = 0;
        for (int j = 0; j < E; ++j) {
            const int i = sq.at(j);
            Pos<B> to;
            const int f = B::flip(to, at, i, C, p);
            if (!f) continue;
            const int d2 = diffafter(d, C, f);
            int v;
            if constexpr (E == 2)
                v = lastone<B, C>(r, p, to, d2, sq.at(1 - j));
            else
                v = endnode<B, E - 1, O, false>(r, p + 1, to, d2, lo, hi, best, sq.without(j));
            if (C == 1) {
                if (v > lo) lo = v;
            } else {
                if (v < hi) hi = v;
            }
            if (C == 1 ? v > best : v < best) {
                best = v;
                besti = i;
                if (C == 1 ? (!Passed && upbest <= v) || v >= hi : (!Passed && upbest >= v) || v <= lo) break;
                if (lo >= hi) break;
            }
        }
        record(p, best, besti, r);
        if (besti) return best;
        // no move: the game ends, or the opponent moves on the same squares
        if (Passed) return finalvalue(r, d);
        return endnode<B, E, O, true>(r, p + 1, at, d, lo, hi, best, sq);
    }
}

template <class B> constexpr bool wordboard = std::is_same_v<B, Bits64> || std::is_same_v<B, Bits128>;

// The first node, at ply p with e empty squares in list positions 1 to e.
template <class B, int E, int C> int endroot(Run& r, int p, int d, int lo, int hi, int upbest, bool uppass) {
    const Squares sq{0x04030201u};
    return uppass ? endnode<B, E, C, true>(r, p, B::here(), d, lo, hi, upbest, sq)
                  : endnode<B, E, C, false>(r, p, B::here(), d, lo, hi, upbest, sq);
}

template <class B, int C> int endroot(Run& r, int e, int p, int d, int lo, int hi, int upbest, bool uppass) {
    switch (e) {
        case 0: return endroot<B, 0, C>(r, p, d, lo, hi, upbest, uppass);
        case 1: return endroot<B, 1, C>(r, p, d, lo, hi, upbest, uppass);
        case 2: return endroot<B, 2, C>(r, p, d, lo, hi, upbest, uppass);
        case 3: return endroot<B, 3, C>(r, p, d, lo, hi, upbest, uppass);
        default: return endroot<B, 4, C>(r, p, d, lo, hi, upbest, uppass);
    }
}

// Bit i - 1 for each empty list position i, of a list of n <= 64.
template <class B> uint64_t emptypositions(int n) {
    uint64_t e = 0;
    if constexpr (wordboard<B>) {
        for (auto m = B::empties() & B::list; m; m &= m - 1) e |= uint64_t{1} << (B::rank[B::lowbit(m)] - 1);
    } else {
        for (int i = 1; i <= n; ++i)
            if (B::empty(i)) e |= uint64_t{1} << (i - 1);
    }
    return e;
}

// The compaction of the switch: from the list's end down, each square no
// longer empty is exchanged with the last square still counted. Only those
// below the last empty square change places.
template <class B> void compact() {
    const int n = nsqrs;
    if (n > 64) {
        for (csqr = nsqrs; csqr >= 1; --csqr) {
            if (!B::empty(csqr)) {
                B::exchange(csqr, nsqrs);
                --nsqrs;
            }
        }
        return;
    }
    const uint64_t e = emptypositions<B>(n);
    const int last = e ? 64 - __builtin_clzll(e) : 0;   // the last empty position
    int t = last;
    if (last < n) B::exchange(n, n);   // a square in its own place, as the list's end has
    for (uint64_t f = ~e & (last ? (uint64_t{1} << (last - 1)) - 1 : 0); f;) {
        const int i = 64 - __builtin_clzll(f);
        f &= ~(uint64_t{1} << (i - 1));
        B::exchange(i, t);
        --t;
    }
    nsqrs = static_cast<int16_t>(t);
    csqr = 0;
}

}  // namespace

bool lastsquares = true;

template <class B> int16_t fastsearch(int colour, int cw, int cb, int lo, int hi, int upbest, int uppass) {
    oldsqrs = nsqrs;
    compact<B>();
    const int p = cply;
    const int empty = nempty - cw - cb;
    int16_t v;
    if constexpr (wordboard<B>) {
        if (lastsquares && nsqrs == empty && empty <= 4 && trimflag && zapmove == 0 && oddbits2 == 0) {
            Run r{0, 0, 0, losemode != 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
            for (int i = 1; i <= nsqrs; ++i) {
                r.column[i] = static_cast<int16_t>(B::column(i));
                r.row[i] = static_cast<int16_t>(B::row(i));
            }
            const int d = cw - cb;
            v = static_cast<int16_t>(colour == 1 ? endroot<B, 1>(r, empty, p, d, lo, hi, upbest, uppass)
                                                 : endroot<B, 2>(r, empty, p, d, lo, hi, upbest, uppass));
            nodecount += r.nodes;
            if (r.moving > maxply) maxply = static_cast<int16_t>(r.moving);
            for (int q = p; q <= r.deepest && q <= bestflag; ++q) bestline[q][q] = 0;
            nsqrs = oldsqrs;
            return v;
        }
    }
    plies[p - 1].best = upbest;
    plies[p - 1].pass = uppass;
    plies[p] = {colour, cw - cb, empty, lo, hi, 0, 0};
    const Pos<B> at = B::here();
    if (nsqrs <= 64) {
        v = fcompmove<B>(p, at, Bits64List{nsqrs == 64 ? ~uint64_t{0} : (uint64_t{1} << nsqrs) - 1, 0});
    } else {
        for (int i = 1; i <= nsqrs; ++i) rows[p][i - 1] = static_cast<int16_t>(i);
        v = fcompmove<B>(p, at, RowList{nsqrs, false});
    }
    nsqrs = oldsqrs;
    return v;
}

template <class B> void fastsearch() {
    xeval = fastsearch<B>(ccolor, cwhite, cblack, windowlo, windowhi, tbesteval[cply - 1], tispass[cply - 1] == 1);
}

template void fastsearch<PlainBoard>();
template void fastsearch<Bits64>();
template void fastsearch<Bits128>();
template void fastsearch<LineBoard>();
template int16_t fastsearch<PlainBoard>(int, int, int, int, int, int, int);
template int16_t fastsearch<Bits64>(int, int, int, int, int, int, int);
template int16_t fastsearch<Bits128>(int, int, int, int, int, int, int);
template int16_t fastsearch<LineBoard>(int, int, int, int, int, int, int);

}  // namespace kx
