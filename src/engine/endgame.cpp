#include "engine/endgame.h"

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

}  // namespace

template <class B> int16_t fastsearch(int colour, int cw, int cb, int lo, int hi, int upbest, int uppass) {
    oldsqrs = nsqrs;
    // Move the squares that are no longer empty behind the list's end; the
    // new order stays for the rest of the search.
    for (csqr = nsqrs; csqr >= 1; --csqr) {
        if (!B::empty(csqr)) {
            B::exchange(csqr, nsqrs);
            --nsqrs;
        }
    }
    const int p = cply;
    plies[p - 1].best = upbest;
    plies[p - 1].pass = uppass;
    plies[p] = {colour, cw - cb, nempty - cw - cb, lo, hi, 0, 0};
    const Pos<B> at = B::here();
    int16_t v;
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
