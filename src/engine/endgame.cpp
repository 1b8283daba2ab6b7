#include "engine/endgame.h"

#include "engine/movelist.h"
#include "engine/node.h"
#include "engine/search.h"
#include "engine/seam.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/shared.h"

namespace kx {

int16_t oldsqrs, csqr;

template <class B> void fastsearch() {
    oldsqrs = nsqrs;
    // Move the squares that are no longer empty behind the list's end; the
    // new order stays for the rest of the search.
    for (csqr = nsqrs; csqr >= 1; --csqr) {
        if (!B::empty(csqr)) {
            const int a = csqr, b = nsqrs;
            int16_t t;
            t = sqrpos[a]; sqrpos[a] = sqrpos[b]; sqrpos[b] = t;
            t = sqrx[a]; sqrx[a] = sqrx[b]; sqrx[b] = t;
            t = sqry[a]; sqry[a] = sqry[b]; sqry[b] = t;
            B::swapped(a, b);
            --nsqrs;
        }
    }
    fcompmove<B>();
    nsqrs = oldsqrs;
}

template <class B> void fcompmove() {
    ++nodecount;
    const int p = cply;
    if (p <= bestflag) bestline[p][p] = 0;
    cempty = static_cast<int16_t>(nempty - cwhite - cblack);
    if (cempty <= 0) {
        xeval = finalvalue();
        return;
    }
    if (p > maxply) maxply = static_cast<int16_t>(p);
    tcolor[p] = ccolor;
    tispass[p] = 0;
    tcwhite[p] = cwhite;
    tcblack[p] = cblack;
    B::savenode();
    tbesteval[p] = ccolor == 1 ? -32000 : 32000;
    tbestxmove[p] = 0;
    tbestymove[p] = 0;
    nmoves = 0;
    for (cmove = 1; cmove <= nsqrs; ++cmove) {
        if (!B::empty(cmove)) continue;
        cxpos = sqrx[cmove];
        cypos = sqry[cmove];
        const int n = B::flip(cmove);
        if (!n) continue;
        nflip = static_cast<int16_t>(n);
        ++nmoves;
        addcounts(n);
        ccolor = static_cast<int16_t>(3 - ccolor);
        tnmoves[p] = nmoves;
        if (nempty - cwhite - cblack == 1 && oddbits2 == 0)
            lastmove<B>();
        else
            fuptree<B>();
        const int16_t v = xeval;
        if (tookmove<false>(p, v)) {
            xeval = v;
            return;
        }
    }
    if (nmoves == 0) {
        if (tispass[p - 1] == 1) {
            xeval = finalvalue();
            return;
        }
        tispass[p] = 1;
        ccolor = static_cast<int16_t>(3 - ccolor);
        fuptree<B>();
        return;
    }
    xeval = tbesteval[p];
}

template <class B> void fuptree() {
    const int p = cply;
    tcmove[p] = cmove;
    txmove[p] = cxpos;
    tymove[p] = cypos;
    twindlo[p] = windowlo;
    twindhi[p] = windowhi;
    ++cply;
    mvstack += endbrd;
    fcompmove<B>();
    --cply;
    mvstack -= endbrd;
    B::restorenode();
    windowlo = twindlo[p];
    windowhi = twindhi[p];
    cmove = tcmove[p];
    cxpos = txmove[p];
    cypos = tymove[p];
    ccolor = tcolor[p];
    cwhite = tcwhite[p];
    cblack = tcblack[p];
    nmoves = tnmoves[p];
}

// The node has just moved and one empty square is left for the opponent.
template <class B> void lastmove() {
    int i = 1;
    while (i <= nsqrs && !B::empty(i)) ++i;
    // An edited board can make the count of empty squares disagree with the
    // board; then there is no last square to take here.
    if (i > nsqrs) {
        fuptree<B>();
        return;
    }
    // The test works on the last square; the node's own move stays.
    const int16_t sx = cxpos, sy = cypos;
    cxpos = sqrx[i];
    cypos = sqry[i];
    const int n = B::test(i);
    cxpos = sx;
    cypos = sy;
    if (n) {
        nflip = static_cast<int16_t>(n);
        addcounts(n);
        xeval = finalvalue();
        B::restorenode();
        ccolor = tcolor[cply];
        cwhite = tcwhite[cply];
        cblack = tcblack[cply];
        return;
    }
    fuptree<B>();
}

template void fastsearch<PlainBoard>();
template void fastsearch<Bits64>();
template void fastsearch<Bits128>();
template void fastsearch<LineBoard>();

}  // namespace kx
