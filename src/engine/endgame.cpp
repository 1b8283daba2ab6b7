/*
 * Plays out the remaining empty squares depth first and leaves each position's value in xeval,
 * high for colour 1 and low for colour 2. fastsearch packs the empty squares to the front of the
 * square list, then fcompmove tries them in turn and recurses through fuptree, which descends one
 * ply and puts the node's globals back. lastmove settles the final square without opening a node.
 * The position lives in shared globals, on one of three bit layouts or the plain board, so every
 * descent has to be undone before the next square is tried.
 */
#include "engine/endgame.h"

#include "engine/bitboard.h"
#include "engine/linebits.h"
#include "engine/widebits.h"
#include "engine/movelist.h"
#include "engine/search.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/shared.h"

namespace kx {

int16_t oldsqrs, csqr;

void fastsearch() {
    oldsqrs = nsqrs;
    // Move the squares that are no longer empty behind the list's end; the
    // new order stays for the rest of the search.
    const uint64_t empty = bbon ? bbempty() : 0;
    const wide wempty = wbon ? wbempty() : 0;
    // Going downward makes one look per position enough, since whatever is swapped in from nsqrs
    // has already been found empty. With nsqrs 5 and squares 2 and 5 taken, 5 swaps with itself, 2
    // swaps with 4, and positions 1 to 3 remain.
    for (csqr = nsqrs; csqr >= 1; --csqr) {
        if (bbon   ? !(empty >> bbposbit[csqr] & 1)
            : wbon ? !(wempty >> wbposbit[csqr] & 1)
            : lbon ? !lbempty(sqrx[csqr], sqry[csqr])
                   : board[sqrpos[csqr]] != 0) {
            const int a = csqr, b = nsqrs;
            int16_t t;
            t = sqrpos[a]; sqrpos[a] = sqrpos[b]; sqrpos[b] = t;
            t = sqrx[a]; sqrx[a] = sqrx[b]; sqrx[b] = t;
            t = sqry[a]; sqry[a] = sqry[b]; sqry[b] = t;
            if (bbon) bbswapped(a, b);
            // lbswapped reads sqrx and sqry to renumber both squares, so it must follow the
            // exchange above.
            if (lbon) lbswapped(a, b);
            if (wbon) wbswapped(a, b);
            --nsqrs;
        }
    }
    fcompmove();
    nsqrs = oldsqrs;
}

void fcompmove() {
    ++nodecount;
    const int p = cply;
    if (p <= bestflag) bestline[p][p] = 0;
    // nempty includes the occupied squares: with 64, 30 white and 31 black pieces, 3 are left.
    cempty = static_cast<int16_t>(nempty - cwhite - cblack);
    if (cempty <= 0) {
        xeval = finalvalue();
        return;
    }
    if (p > maxply) maxply = static_cast<int16_t>(p);
    // Colour and counts are stored before any move is made; fuptree and lastmove reload them from
    // here after each one.
    tcolor[p] = ccolor;
    tispass[p] = 0;
    tcwhite[p] = cwhite;
    tcblack[p] = cblack;
    savenode();
    tbesteval[p] = ccolor == 1 ? -32000 : 32000;
    tbestxmove[p] = 0;
    tbestymove[p] = 0;
    nmoves = 0;
    for (cmove = 1; cmove <= nsqrs; ++cmove) {
        if (bbon) {
            const int s = bbposbit[cmove];
            if (!(bbempty() >> s & 1)) continue;
            cxpos = sqrx[cmove];
            cypos = sqry[cmove];
            execmove = 1;
            const uint64_t f = bbflips(s, ccolor == 1 ? bbwhite : bbblack, ccolor == 1 ? bbblack : bbwhite);
            // The bit layouts set the result globals by hand; nflip feeds the piece counts below.
            tpos = static_cast<int16_t>(cypos * bmult + cxpos);
            opcolor = static_cast<int16_t>(3 - ccolor);
            islegal = f != 0;
            nflip = static_cast<int16_t>(bbcount(f));
            if (!f) continue;
            bbplay(s, f, ccolor);
        } else if (wbon) {
            const int s = wbposbit[cmove];
            if (!(wbempty() >> s & 1)) continue;
            cxpos = sqrx[cmove];
            cypos = sqry[cmove];
            execmove = 1;
            const wide f = wbflips(s, ccolor == 1 ? wbwhite : wbblack, ccolor == 1 ? wbblack : wbwhite);
            tpos = static_cast<int16_t>(cypos * bmult + cxpos);
            opcolor = static_cast<int16_t>(3 - ccolor);
            islegal = f != 0;
            nflip = static_cast<int16_t>(wbcount(f));
            if (!f) continue;
            wbplay(s, f, ccolor);
        } else if (lbon) {
            if (!lbempty(sqrx[cmove], sqry[cmove])) continue;
            cxpos = sqrx[cmove];
            cypos = sqry[cmove];
            execmove = 1;
            uint64_t dirs;
            const int f = lbtestdirs(cxpos, cypos, ccolor, dirs);
            tpos = static_cast<int16_t>(cypos * bmult + cxpos);
            opcolor = static_cast<int16_t>(3 - ccolor);
            islegal = f != 0;
            nflip = static_cast<int16_t>(f);
            if (!f) continue;
            // The run is recorded under cply for the later undo, so it has to be played before
            // fuptree raises cply.
            lbplayrun(cxpos, cypos, ccolor, dirs);
        } else {
            if (board[sqrpos[cmove]] != 0) continue;
            cxpos = sqrx[cmove];
            cypos = sqry[cmove];
            execmove = 1;
            qevalpos();
            if (!islegal) continue;
            board[tpos] = ccolor;
        }
        ++nmoves;
        if (ccolor == 1) {
            // The mover gains the turned pieces plus the one placed: 10 against 12 with 3 turned
            // becomes 14 against 9.
            cwhite = static_cast<int16_t>(cwhite + nflip + 1);
            cblack = static_cast<int16_t>(cblack - nflip);
        } else {
            cwhite = static_cast<int16_t>(cwhite - nflip);
            cblack = static_cast<int16_t>(cblack + nflip + 1);
        }
        ccolor = static_cast<int16_t>(3 - ccolor);
        tnmoves[p] = nmoves;
        // ccolor is already the opponent's here, so lastmove tests the last square for the side to
        // reply.
        if (nempty - cwhite - cblack == 1 && oddbits2 == 0)
            lastmove();
        else
            fuptree();
        const int16_t v = xeval;
        // ccolor is the mover's again, and the window is this node's own, so a better value
        // narrows it for the remaining squares.
        if (trimflag) {
            if (ccolor == 2) {
                if (v < windowhi) windowhi = v;
            } else {
                if (v > windowlo) windowlo = v;
            }
        }
        // The comparison is strict, so among equal values the earliest square in the list stays
        // the best move.
        if (ccolor == 1 ? v > tbesteval[p] : v < tbesteval[p]) {
            if (zapmove == 0) {
                tbesteval[p] = v;
                tbestxmove[p] = cxpos;
                tbestymove[p] = cypos;
            }
            if (cutsafter(p, v)) {
                xeval = v;
                return;
            }
        }
    }
    // Without a move the turn passes one ply deeper and the child's xeval stands as this node's
    // value. If the ply before was a pass too, neither side can move and the game is scored.
    if (nmoves == 0) {
        if (tispass[p - 1] == 1) {
            xeval = finalvalue();
            return;
        }
        tispass[p] = 1;
        ccolor = static_cast<int16_t>(3 - ccolor);
        fuptree();
        return;
    }
    xeval = tbesteval[p];
}

// Expects the move already played and ccolor switched. The window is saved as well, so narrowing
// inside the child does not reach its siblings.
void fuptree() {
    const int p = cply;
    tcmove[p] = cmove;
    txmove[p] = cxpos;
    tymove[p] = cypos;
    twindlo[p] = windowlo;
    twindhi[p] = windowhi;
    ++cply;
    mvstack += endbrd;
    fcompmove();
    --cply;
    mvstack -= endbrd;
    restorenode();
    windowlo = twindlo[p];
    windowhi = twindhi[p];
    cmove = tcmove[p];
    cxpos = txmove[p];
    cypos = tymove[p];
    // This is the colour from before the move, which undoes the caller's switch.
    ccolor = tcolor[p];
    cwhite = tcwhite[p];
    cblack = tcblack[p];
    nmoves = tnmoves[p];
}

// The node has just moved and one empty square is left for the opponent.
void lastmove() {
    int i = 1;
    if (bbon) {
        const uint64_t empty = bbempty();
        while (i <= nsqrs && !(empty >> bbposbit[i] & 1)) ++i;
    } else if (wbon) {
        const wide empty = wbempty();
        while (i <= nsqrs && !(empty >> wbposbit[i] & 1)) ++i;
    } else if (lbon) {
        while (i <= nsqrs && !lbempty(sqrx[i], sqry[i])) ++i;
    } else {
        while (i <= nsqrs && board[sqrpos[i]] != 0) ++i;
    }
    // An edited board can make the count of empty squares disagree with the
    // board; then there is no last square to take here.
    if (i > nsqrs) {
        fuptree();
        return;
    }
    // cxpos and cypos still name the node's own move, which fcompmove records as best after the
    // return, so they are only borrowed for the test.
    const int16_t sx = cxpos, sy = cypos;
    cxpos = sqrx[i];
    cypos = sqry[i];
    // Here the bit layouts only count the captures; the last piece is never placed, and just
    // cwhite and cblack change.
    execmove = 0;
    if (bbon) {
        const uint64_t f =
            bbflips(bbposbit[i], ccolor == 1 ? bbwhite : bbblack, ccolor == 1 ? bbblack : bbwhite);
        tpos = static_cast<int16_t>(cypos * bmult + cxpos);
        opcolor = static_cast<int16_t>(3 - ccolor);
        islegal = f != 0;
        nflip = static_cast<int16_t>(bbcount(f));
    } else if (wbon) {
        const wide f =
            wbflips(wbposbit[i], ccolor == 1 ? wbwhite : wbblack, ccolor == 1 ? wbblack : wbwhite);
        tpos = static_cast<int16_t>(cypos * bmult + cxpos);
        opcolor = static_cast<int16_t>(3 - ccolor);
        islegal = f != 0;
        nflip = static_cast<int16_t>(wbcount(f));
    } else if (lbon) {
        int sum;
        const int f = lbtest(cxpos, cypos, ccolor, sum);
        tpos = static_cast<int16_t>(cypos * bmult + cxpos);
        opcolor = static_cast<int16_t>(3 - ccolor);
        islegal = f != 0;
        nflip = static_cast<int16_t>(f);
    } else {
        qevalpos();
    }
    cxpos = sx;
    cypos = sy;
    if (islegal) {
        if (ccolor == 1) {
            cwhite = static_cast<int16_t>(cwhite + nflip + 1);
            cblack = static_cast<int16_t>(cblack - nflip);
        } else {
            cwhite = static_cast<int16_t>(cwhite - nflip);
            cblack = static_cast<int16_t>(cblack + nflip + 1);
        }
        xeval = finalvalue();
        // cply was not raised, so this takes back the move fcompmove played, leaving the node as
        // fuptree would.
        restorenode();
        ccolor = tcolor[cply];
        cwhite = tcwhite[cply];
        cblack = tcblack[cply];
        return;
    }
    // The opponent captures nothing there, so a full node handles the pass and lets the other side
    // try the square.
    fuptree();
}

}  // namespace kx
