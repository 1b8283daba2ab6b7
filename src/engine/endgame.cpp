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

// The empty squares of the compacted list still empty at each ply, in list
// order: a child's list is its parent's without the square just played.
int16_t lists[kPlyTables][kSquareList + 1];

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

template <class B> using Pos = typename B::Pos;

template <class B> int16_t fcompmove(int p, Pos<B> at, int k, bool firstout);

// The child one ply down (after a move or a pass), then the node's
// position back. firstout: the child's first square is known to be no
// move for it.
template <class B> int16_t fuptree(int p, const Pos<B>& to, const Pos<B>& from, int k, bool firstout) {
    const int16_t v = fcompmove<B>(p + 1, to, k, firstout);
    B::back(from, p);
    return v;
}

// The node at ply p has just moved (from `from` to `to`) and one empty
// square is left for the opponent, the child at p + 1 with k squares in its
// list.
template <class B> int16_t lastmove(int p, const Pos<B>& to, const Pos<B>& from, int k) {
    // An edited board can make the count of empty squares disagree with the
    // board; then there is no last square to take here.
    if (k == 0) return fuptree<B>(p, to, from, k, false);
    const Ply& child = plies[p + 1];
    const int n = B::test(to, lists[p + 1][0], child.colour);
    if (!n) return fuptree<B>(p, to, from, k, true);
    B::back(from, p);
    return finalof(diffafter(child.diff, child.colour, n));
}

// The exact node at ply p (cply) on position `at`: its k empty squares are
// lists[p], its state plies[p].
template <class B> int16_t fcompmove(int p, Pos<B> at, int k, bool firstout) {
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
    const int16_t* list = lists[p];
    int16_t* next = lists[p + 1];
    Ply& child = plies[p + 1];
    bool moved = false;
    for (int j = firstout ? 1 : 0; j < k; ++j) {
        const int i = list[j];
        Pos<B> to;
        const int f = B::flip(to, here, i, n.colour, p);
        if (!f) continue;
        moved = true;
        child.colour = 3 - n.colour;
        child.diff = diffafter(n.diff, n.colour, f);
        child.empty = n.empty - 1;
        child.lo = n.lo;
        child.hi = n.hi;
        for (int m = 0; m < j; ++m) next[m] = list[m];
        for (int m = j + 1; m < k; ++m) next[m - 1] = list[m];
        const int v = child.empty == 1 && oddbits2 == 0 ? lastmove<B>(p, to, here, k - 1)
                                                         : fuptree<B>(p, to, here, k - 1, false);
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
            if (cuts(p, n, v)) return static_cast<int16_t>(v);
        }
    }
    if (!moved) {
        if (plies[p - 1].pass) return finalof(n.diff);
        n.pass = 1;
        child = n;
        child.colour = 3 - n.colour;
        for (int m = 0; m < k; ++m) next[m] = list[m];
        return fuptree<B>(p, here, here, k, false);
    }
    return static_cast<int16_t>(n.best);
}

// The last squares: the exact node of fcompmove for a list of at most 64
// positions, held as bits (bit i - 1 for list position i): a child's list is
// its parent's less one bit, in the same order. skip: positions known to be
// no move for the side to move.
template <class B> int16_t lastsquares(int p, Pos<B> at, uint64_t left, uint64_t skip);

template <class B>
int16_t lastdown(int p, const Pos<B>& to, const Pos<B>& from, uint64_t left, uint64_t skip) {
    const int16_t v = lastsquares<B>(p + 1, to, left, skip);
    B::back(from, p);
    return v;
}

template <class B> int16_t lastsquares(int p, Pos<B> at, uint64_t left, uint64_t skip) {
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
    for (uint64_t m = left & ~skip; m; m &= m - 1) {
        const int i = __builtin_ctzll(m) + 1;
        Pos<B> to;
        const int f = B::flip(to, here, i, n.colour, p);
        if (!f) continue;
        moved = true;
        child.colour = 3 - n.colour;
        child.diff = diffafter(n.diff, n.colour, f);
        child.empty = n.empty - 1;
        child.lo = n.lo;
        child.hi = n.hi;
        const uint64_t rest = left & ~(uint64_t{1} << (i - 1));
        int v;
        if (child.empty == 1 && oddbits2 == 0) {
            // The opponent's last square, without a node when it can take it.
            if (rest == 0) {
                v = lastdown<B>(p, to, here, rest, 0);
            } else {
                const int last = __builtin_ctzll(rest) + 1;
                const int nf = B::test(to, last, child.colour);
                if (nf) {
                    B::back(here, p);
                    v = finalof(diffafter(child.diff, child.colour, nf));
                } else {
                    v = lastdown<B>(p, to, here, rest, uint64_t{1} << (last - 1));
                }
            }
        } else {
            v = lastdown<B>(p, to, here, rest, 0);
        }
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
            if (cuts(p, n, v)) return static_cast<int16_t>(v);
        }
    }
    if (!moved) {
        if (plies[p - 1].pass) return finalof(n.diff);
        n.pass = 1;
        child = n;
        child.colour = 3 - n.colour;
        return lastdown<B>(p, here, here, left, 0);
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
    if (nsqrs > 64)
        for (int i = 1; i <= nsqrs; ++i) lists[p][i - 1] = static_cast<int16_t>(i);
    plies[p - 1].best = upbest;
    plies[p - 1].pass = uppass;
    plies[p] = {colour, cw - cb, nempty - cw - cb, lo, hi, 0, 0};
    const int16_t v =
        nsqrs <= 64 ? lastsquares<B>(p, B::here(), nsqrs == 64 ? ~uint64_t{0} : (uint64_t{1} << nsqrs) - 1, 0)
                    : fcompmove<B>(p, B::here(), nsqrs, false);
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
