#include "engine/search.h"

#include "engine/endgame.h"
#include "engine/movelist.h"
#include "engine/root.h"
#include "engine/seam.h"
#include "engine/timing.h"
#include "eval/values.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/shared.h"

namespace kx {

int16_t cply, cwhite, cblack, cempty, ccut, iqcutoff = 50, upscore, xeval;
int16_t windowlo, windowhi, maxply, shortply = 1, doingshort;
int16_t tempiq, templo, temphi, zapmove, zapiq, aborted, endsearch;
int16_t tcolor[kPlyTables], tcwhite[kPlyTables], tcblack[kPlyTables];
int16_t tnmoves[kPlyTables], tccut[kPlyTables], tscore[kPlyTables];
int16_t tispass[kPlyTables], tcmove[kPlyTables], txmove[kPlyTables];
int16_t tymove[kPlyTables], twindlo[kPlyTables], twindhi[kPlyTables];
int16_t tbesteval[kPlyTables], tbestxmove[kPlyTables], tbestymove[kPlyTables];
int16_t tboardstack[kStackSize];
int16_t* mvstack = tboardstack;
int16_t begbrd, endbrd;
int16_t bestline[16][16];
int32_t timepermove = 5;
int16_t iterate = 1, timemode = 1, killerflag = 1, trimflag = 1, shortflag = 1, randflag = 1;
int16_t mobflag = 1, fastend = 1, oddbits = 0, oddbits2 = 0, debugflag = 0, bestflag = 0;
int16_t alphaflag = 1, evapflag = 1;
int64_t nodecount = 0;
bool fastboards = true;


namespace {

// Row p of the best line: the move's code, then the line found one ply down.
void newbestline(int p, int code) {
    bestline[p][p] = static_cast<int16_t>(code);
    int c = p + 1;
    while (c < bestflag && bestline[p + 1][c] > 0) {
        bestline[p][c] = bestline[p + 1][c];
        ++c;
    }
    if (c < 16) bestline[p][c] = 0;
}

int16_t finalof(int cw, int cb) {
    const int v = cw == cb ? 0 : cw > cb ? cw - cb + 20000 : cw - cb - 20000;
    return static_cast<int16_t>(losemode ? -v : v);
}

// The value of a node scored as a leaf, from its score and counts.
int16_t leafvalue(int16_t score, int cw, int cb, int empty) {
    int16_t v = score;
    if (empty > 15) v = static_cast<int16_t>(v + cb - cw);
    if (cw < lowlimit) v = static_cast<int16_t>(v - 4 * (lowlimit - cw));
    if (cb < lowlimit) v = static_cast<int16_t>(v + 4 * (lowlimit - cb));
    if (v >= 0) v = static_cast<int16_t>(v + 1);
    if (cw < 1 || cb < 1) v = finalof(cw, cb);
    return v;
}

template <class B> void rootscan();

// The move loop of the root's search, for the iteration loop.
void (*rootloop)() = rootscan<PlainBoard>;

template <class B> bool rootsearch() {
    if (!B::enter()) return false;
    // left however the search ends
    struct Leave {
        ~Leave() { B::leave(); }
    } leave;
    compmove<B>();
    return true;
}

}  // namespace

void compmove() {
    // The board is chosen once, where a search starts from the root.
    if (cply == 1 && fastboards &&
        (rootsearch<Bits64>() || rootsearch<Bits128>() || rootsearch<LineBoard>()))
        return;
    compmove<PlainBoard>();
}

void scanmoves() { rootloop(); }

int16_t finalvalue() { return finalof(cwhite, cblack); }

namespace {

// A node of the main search keeps its state in its own frame and hands its
// children theirs: on the way down only the board's, the list store, the
// best-move records, the best line and the counters change. The root keeps
// what the iteration loop, the display and the key poll read of it in the
// globals and its ply tables, as the search leaves them. What a node has
// from the node one ply up:
struct Up {
    int colour, cw, cb;
    int16_t ccut, upscore;
    int16_t lo, hi;
    int16_t upbest;   // best value so far of the node one ply up
    bool uppass;      // whether it passes
    int upmoves;      // its number of moves
    int up2moves;     // the number of moves of the node two plies up
};

// What the node at ply cply gets from the globals and the ply tables.
Up upfromglobals() {
    const int p = cply;
    return {ccolor,   cwhite,   cblack,           ccut,
            upscore,  windowlo, windowhi,         tbesteval[p - 1],
            tispass[p - 1] == 1, tnmoves[p - 1], p > 1 ? tnmoves[p - 2] : 0};
}

template <class B> int16_t node(int p, const Up& up);

// The child one ply down, after which the node's position and the list
// cursors are back; n: the node's number of moves. Inlined in the move
// loop: a call a child less.
template <class B> [[gnu::always_inline]] inline int16_t down(int n, const Up& child) {
    mvx += n;
    mvy += n;
    mveval += n;
    mvflip += n;
    ++cply;
    mvstack += endbrd;
    const int16_t v = nempty - child.cw - child.cb < 5 && fastend
                          ? fastsearch<B>(child.colour, child.cw, child.cb, child.lo, child.hi, child.upbest,
                                          child.uppass)
                          : node<B>(cply, child);
    --cply;
    mvstack -= endbrd;
    B::restorenode();
    mvx -= n;
    mvy -= n;
    mveval -= n;
    mvflip -= n;
    return v;
}

// The start of the move loop at ply p: the ply's records cleared and its
// killer taken from them; the worst value for the side to move.
inline int16_t beginloop(int p, int colour) {
    if (p <= bestflag) bestline[p][p] = 0;
    killerx = tbestxmove[p];
    killery = tbestymove[p];
    const int16_t best = colour == 1 ? -32000 : 32000;
    tbesteval[p] = best;
    tbestxmove[p] = 0;
    tbestymove[p] = 0;
    return best;
}

// A child's value v narrows the window.
inline void trim(int colour, int16_t v, int16_t& lo, int16_t& hi) {
    if (trimflag) {
        if (colour == 2) {
            if (v < hi) hi = v;
        } else {
            if (v > lo) lo = v;
        }
    }
}

// The best value so far, v of the move (x, y), into the ply's records;
// not once the search has been cut short.
inline void record(int p, int16_t v, int x, int y, int16_t& best) {
    if (zapmove == 0) {
        best = v;
        tbesteval[p] = v;
        tbestxmove[p] = static_cast<int16_t>(x);
        tbestymove[p] = static_cast<int16_t>(y);
        if (p < bestflag) newbestline(p, y * 32 + x);
    }
}

// Whether a new best value v ends the loop at ply p.
inline bool cuts(int p, const Up& up, int colour, int16_t v, int16_t lo, int16_t hi) {
    if (p > shortply) {
        if (colour == 1) {
            if ((up.upbest <= v && !up.uppass) || v >= hi) return true;
        } else {
            if ((up.upbest >= v && !up.uppass) || v <= lo) return true;
        }
    }
    return lo >= hi;
}

// The move loop (scanmoves) of the node at ply p, with its side, counts,
// budget spent, score, window and n moves in the list. At the root (Root,
// p 1) the steps before and after each move read and change the globals.
template <class B, bool Root>
int16_t scan(int p, const Up& up, int colour, int cw, int cb, int16_t spent, int16_t score, int16_t lo, int16_t hi,
             int n) {
    int16_t best = beginloop(p, colour);
    Up child;
    child.colour = 3 - colour;
    child.upmoves = n;
    child.up2moves = up.upmoves;
    if (n == 0) {
        if (p > 1 && up.uppass) return finalof(cw, cb);
        child.cw = cw;
        child.cb = cb;
        child.ccut = spent;
        child.upscore = score;
        child.lo = lo;
        child.hi = hi;
        child.upbest = best;
        child.uppass = true;
        if (Root) tispass[1] = 1;
        const int16_t v = down<B>(0, child);
        if (p < bestflag) newbestline(p, 1);
        return v;
    }
    ccolor = static_cast<int16_t>(colour);
    nmoves = static_cast<int16_t>(n);
    if (killerflag && n > 1 && killerx != 0) setkiller<B>();
    child.uppass = false;
    const int base = static_cast<int>(mvx - xmvx);
    // bit x of cornerx: column x is the first or the last (rows the same)
    const uint32_t cornerx = 2u | 1u << boardx, cornery = 2u | 1u << boardy;
    for (int c = 1; c <= n; ++c) {
        cmove = static_cast<int16_t>(c);
        nmoves = static_cast<int16_t>(n);
        ccolor = static_cast<int16_t>(colour);
        picknextmove<B>();
        const int x = mvx[c], y = mvy[c];
        cxpos = static_cast<int16_t>(x);
        cypos = static_cast<int16_t>(y);
        nflip = mvflip[c];
        ceval = mveval[c];
        int16_t movecut = spent, movescore = score;
        if constexpr (Root) {
            ccut = movecut;
            upscore = movescore;
            premove();
            movecut = ccut;
            movescore = upscore;
        }
        B::play(base + c);
        if (losemode) ceval = static_cast<int16_t>(-ceval);
        child.upscore = static_cast<int16_t>(movescore + ceval);
        // a corner: no branch on where the move lies
        child.ccut = static_cast<int16_t>(movecut - static_cast<int>(cornerx >> x & cornery >> y & 1));
        child.cw = colour == 1 ? cw + nflip + 1 : cw - nflip;
        child.cb = colour == 1 ? cb - nflip : cb + nflip + 1;
        child.lo = lo;
        child.hi = hi;
        child.upbest = best;
        // A child that node() scores as a leaf reads nothing of the board
        // or the list cursors: it is scored here, and the board taken back.
        const int childempty = nempty - child.cw - child.cb;
        int16_t v;
        if (!(childempty < 5 && fastend) && childempty > 0 &&
            ((child.ccut > iqcutoff && childempty > 2) || p + 1 >= kMaxPly)) {
            ++nodecount;
            if (p + 1 <= bestflag) bestline[p + 1][p + 1] = 0;
            v = leafvalue(child.upscore, child.cw, child.cb, childempty);
            B::restorenode();
        } else {
            v = down<B>(n, child);
        }
        mveval[c] = v;
        // what the display and the root's steps read
        if (Root || debugflag) {
            cmove = static_cast<int16_t>(c);
            nmoves = static_cast<int16_t>(n);
            ccolor = static_cast<int16_t>(colour);
            cxpos = static_cast<int16_t>(x);
            cypos = static_cast<int16_t>(y);
            xeval = v;
        }
        if (debugflag && p < 3) showtrace();
        trim(colour, v, lo, hi);
        if (colour == 1 ? v > best : v < best) {
            record(p, v, x, y, best);
            if (Root && debugflag == 0 && zapmove == 0) showbest();
            if (cuts(p, up, colour, v, lo, hi)) return v;
        }
        if constexpr (Root) {
            windowlo = lo;
            windowhi = hi;
            if (postmove()) return v;
        }
    }
    return best;
}

// The moves of a node whose children are all leaves, in square-list order.
Leaf leafentries[kSquareList + 1];

// scan() for a node below the root whose children are all scored as
// leaves, over leafentries[1 .. n]: the same order, values and records, with
// no list kept and no move made. The globals of its last move are not left
// as scan() leaves them: the parent's loop writes them before it reads them.
template <class B>
int16_t leafscan(int p, const Up& up, int colour, int cw, int cb, int16_t score, int16_t lo,
                 int16_t hi, int n) {
    Leaf* const e = leafentries;
    int16_t best = beginloop(p, colour);
    ccolor = static_cast<int16_t>(colour);
    nmoves = static_cast<int16_t>(n);
    // most killers are not among the moves: the board may know it at once
    if (killerflag && killerx != 0 && B::mayhold(killerx, killery))
        for (int i = 1; i <= n; ++i)
            if (e[i].x == killerx && e[i].y == killery) {
                e[i].key = static_cast<int16_t>(e[i].key + (colour == 2 ? -20 : 20));
                break;
            }
    const int childempty = nempty - cw - cb - 1;
    const int flip = colour == 1 ? 0 : -1;   // ~key orders the keys the other way round
    auto valueof = [&](const Leaf& m) {
        const int nf = m.flips;
        const int16_t ce = static_cast<int16_t>(losemode ? -m.raw : m.raw);
        return colour == 1 ? leafvalue(static_cast<int16_t>(score + ce), cw + nf + 1, cb - nf, childempty)
                           : leafvalue(static_cast<int16_t>(score + ce), cw - nf, cb + nf + 1, childempty);
    };
    // selection as picknextmove does it: the first of the greatest, swapped in
    auto pick = [&](int c) {
        int at = c, top = e[c].key ^ flip;
        for (int i = c + 1; i <= n; ++i) {
            const int k = e[i].key ^ flip;
            const bool better = k > top;
            at = better ? i : at;
            top = better ? k : top;
        }
        const Leaf m = e[at];
        e[at] = e[c];
        e[c] = m;
        return m;
    };
    // The loop from its c-th move on.
    auto from = [&](int c) {
        for (;; ++c) {
            const Leaf m = pick(c);
            ++nodecount;
            if (p + 1 <= bestflag) bestline[p + 1][p + 1] = 0;
            const int16_t v = valueof(m);
            trim(colour, v, lo, hi);
            if (colour == 1 ? v > best : v < best) {
                record(p, v, m.x, m.y, best);
                if (cuts(p, up, colour, v, lo, hi)) return v;
            }
            if (c == n) return best;
        }
    };
    // The first move: most loops end there.
    const Leaf lead = pick(1);
    ++nodecount;
    if (p + 1 <= bestflag) bestline[p + 1][p + 1] = 0;
    const int16_t first = valueof(lead);
    trim(colour, first, lo, hi);
    if (!(colour == 1 ? first > best : first < best)) return from(2);
    record(p, first, lead.x, lead.y, best);
    if (cuts(p, up, colour, first, lo, hi)) return first;
    // The rest without the selection: a later move cuts exactly when its
    // value would cut with the window as the first move left it (the test
    // only grows with the value), and the loop's record is the first in
    // visiting order of the best value: the one of the greatest key. Where
    // one cuts or two such keys are equal, the selection decides.
    bool stop = false, tie = false;
    int16_t top = first;
    int at = 0;
    for (int i = 2; i <= n; ++i) {
        const int16_t v = valueof(e[i]);
        int16_t l = lo, h = hi;
        trim(colour, v, l, h);
        stop |= cuts(p, up, colour, v, l, h);
        if (colour == 1 ? v > top : v < top) {
            top = v;
            at = i;
            tie = false;
        } else if (v == top && at != 0) {
            const int k = e[i].key ^ flip, ka = e[at].key ^ flip;
            if (k > ka) {
                at = i;
                tie = false;
            } else if (k == ka) {
                tie = true;
            }
        }
    }
    if (stop || tie) return from(2);
    nodecount += n - 1;
    if (at != 0) record(p, top, e[at].x, e[at].y, best);
    return best;
}

// The word boards: a position in two public words, and each store entry's
// flip mask beside the list.
template <class B>
concept Words = requires(int s) {
    B::put(s, B::mask[s], 1);
    B::white;
    B::black;
    B::S;
};
// The word boards must keep their own move loop: a renamed member would
// otherwise send them quietly through scan().
static_assert(Words<Bits64> && Words<Bits128> && !Words<PlainBoard> && !Words<LineBoard>);

// The most moves exactscan() takes; a node with more (only an edited board
// has them) runs scan().
constexpr int kExactMoves = 8;

// scan() for a node below the root on a word board whose children all go to
// the exact search: the same order, values and records. The selection
// exchanges the scores and a row of entry numbers, not the whole entries;
// each child's position is made from the node's words and handed to the
// exact search on the board, and the node's position is back at the end.
// The list is left as it is: nothing reads it after the loop, nor the
// globals of the last move.
template <Words B>
int16_t exactscan(int p, const Up& up, int colour, int cw, int cb, int16_t lo, int16_t hi, int n) {
    int16_t best = beginloop(p, colour);
    ccolor = static_cast<int16_t>(colour);
    nmoves = static_cast<int16_t>(n);
    if (killerflag && n > 1 && killerx != 0) setkiller<B>();
    const int base = static_cast<int>(mvx - xmvx);
    // byte i - 1: the entry number at position i
    uint64_t entry = 0x0807060504030201ull;
    const auto white = B::white, black = B::black;
    uint64_t open = nodeempties<B>();
    ++cply;
    for (int c = 1;; ++c) {
        // selection as picknextmove does it: the first of the greatest, swapped in
        const int at = firstbest(c, n);
        const int sa = 8 * (at - 1), sc = 8 * (c - 1);
        const int k = static_cast<int>(entry >> sa & 0xFF);
        entry = (entry & ~(uint64_t{0xFF} << sa)) | (entry >> sc & 0xFF) << sa;
        mveval[at] = mveval[c];
        const int x = mvx[k], y = mvy[k], nf = mvflip[k];
        B::white = white;
        B::black = black;
        const int sq = (y - 1) * B::S + x - 1;
        B::put(sq, B::mask[base + k], colour);
        const int16_t v = colour == 1 ? childsearch<B>(open, sq, 2, cw + nf + 1, cb - nf, lo, hi, best)
                                      : childsearch<B>(open, sq, 1, cw - nf, cb + nf + 1, lo, hi, best);
        trim(colour, v, lo, hi);
        if (colour == 1 ? v > best : v < best) {
            record(p, v, x, y, best);
            if (cuts(p, up, colour, v, lo, hi)) {
                best = v;
                break;
            }
        }
        if (c == n) break;
    }
    --cply;
    B::white = white;
    B::black = black;
    return best;
}

// The root's move loop as the iteration loop runs it: the root's state from
// its ply tables, the window from the globals.
template <class B> void rootscan() {
    const int n = tnmoves[1];
    xeval = scan<B, true>(1, upfromglobals(), tcolor[1], tcwhite[1], tcblack[1], tccut[1], tscore[1], windowlo, windowhi, n);
    ccolor = tcolor[1];
    nmoves = static_cast<int16_t>(n);
}

// The budget spent once a node has listed its n moves (n > 1).
inline int16_t withmoves(int16_t spent, int n) { return static_cast<int16_t>(spent + (n < 8 ? n + 4 : n / 2 + 7)); }

// The node search (compmove) at ply p.
template <class B> int16_t node(int p, const Up& up) {
    ++nodecount;
    if (p <= bestflag) bestline[p][p] = 0;
    const int colour = up.colour, cw = up.cw, cb = up.cb;
    const int empty = nempty - cw - cb;
    if (empty <= 0) return finalof(cw, cb);
    int16_t spent = up.ccut, score = up.upscore;
    // A node at the deepest ply the tables allow is scored as a leaf, so a
    // long line of forced moves and passes ends there.
    if ((spent > iqcutoff && p > 1 && empty > 2) || p >= kMaxPly) return leafvalue(score, cw, cb, empty);
    if (zapticks != 0 && pc::ticks() - starttime > zapticks) {
        iqcutoff = zapiq;
        zapmove = 1;
    }
    ccolor = static_cast<int16_t>(colour);
    int n;
    // Whether every child is scored as a leaf in the loop: then the loop
    // reads no list and makes no move (a corner move costs one less).
    bool leaves = false;
    // Whether every child goes to the exact search, on a word board.
    bool exact = false;
    if constexpr (B::leafmoves) {
        n = B::prepare();
        const int16_t after = withmoves(spent, n);
        // the loop runs once, with no shorter search before it
        auto once = [&] { return !(shortflag && iqcutoff / 2 > after && doingshort == 0); };
        const bool plain = p > 1 && debugflag == 0 && oddbits == 0;
        const bool ends = empty - 1 < 5 && fastend;   // every child goes to the exact search
        leaves = n > 1 && plain && empty - 1 > 2 && !ends && after - 1 > iqcutoff && once();
        if constexpr (Words<B>) exact = ends && plain && n > 0 && n <= kExactMoves && (n == 1 || once());
        if (leaves) {
            B::emitleaves(leafentries);
        } else {
            B::emitlist();
            if (oddbits) B::genmoves();
        }
    } else {
        B::genmoves();
        if (oddbits) B::genmoves();
        n = nmoves;
    }
    if (n > 1) {
        spent = withmoves(spent, n);
    } else if (p > 2 && up.up2moves < 2) {
        spent = static_cast<int16_t>(spent - 2);
    }
    if (p > maxply) maxply = static_cast<int16_t>(p);
    // the computer has no move: the ply-1 record keeps column 0, xeval stays
    if (p == 1 && n == 0) return xeval;
    if (colour == 1) {
        if (n < 4) score = static_cast<int16_t>(score - (7 - 2 * n));
        if (mobflag) score = static_cast<int16_t>(score + n);
    } else {
        if (n < 4) score = static_cast<int16_t>(score + (7 - 2 * n));
        if (mobflag) score = static_cast<int16_t>(score - n);
    }
    if (p == 1) {
        tccut[1] = spent;
        tcolor[1] = static_cast<int16_t>(colour);
        tispass[1] = 0;
        tscore[1] = score;
        tcwhite[1] = static_cast<int16_t>(cw);
        tcblack[1] = static_cast<int16_t>(cb);
        tnmoves[1] = static_cast<int16_t>(n);
    }
    shortply = 1;
    if (leaves) return leafscan<B>(p, up, colour, cw, cb, score, up.lo, up.hi, n);
    if constexpr (Words<B>)
        if (exact) return exactscan<B>(p, up, colour, cw, cb, up.lo, up.hi, n);
    B::savenode();
    if (p == 1 && iterate && timepermove != 0 && n > 0) {
        rootloop = rootscan<B>;
        iterloop();
        rootloop = rootscan<PlainBoard>;
        return xeval;
    }
    if (shortflag && iqcutoff / 2 > spent && doingshort == 0 && n > 1) {
        const int16_t keepiq = iqcutoff;
        doingshort = 1;
        iqcutoff = static_cast<int16_t>(iqcutoff / 2);
        shortply = static_cast<int16_t>(p);
        const int16_t v = p == 1 ? scan<B, true>(p, up, colour, cw, cb, spent, score, -32767, 32767, n)
                                 : scan<B, false>(p, up, colour, cw, cb, spent, score, -32767, 32767, n);
        iqcutoff = keepiq;
        if (aborted == 1) return v;
        doingshort = 0;
        shortply = 1;
    }
    return p == 1 ? scan<B, true>(p, up, colour, cw, cb, spent, score, up.lo, up.hi, n)
                  : scan<B, false>(p, up, colour, cw, cb, spent, score, up.lo, up.hi, n);
}

}  // namespace

// The node at cply from the globals, its value in xeval.
template <class B> void compmove() {
    const int16_t colour = ccolor;
    xeval = node<B>(cply, upfromglobals());
    ccolor = colour;
}

template void compmove<PlainBoard>();
template void compmove<Bits64>();
template void compmove<Bits128>();
template void compmove<LineBoard>();

}  // namespace kx
