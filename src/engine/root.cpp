/*
 * Runs repeated searches from the root with a growing budget and decides when to stop. After
 * rootsetup() has reset the search state, the root node calls iterloop(), which goes back through
 * scanmoves() into the root's move loop once per pass. That loop calls premove() before and
 * postmove() after each move, and a 1 from postmove() ends the pass early. They share globals:
 * aborted 1 discards the move, aborted 2 keeps the best so far, and iqcutoff is the budget of the
 * pass.
 */
#include "engine/root.h"

#include <cstring>

#include "engine/movelist.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "eval/values.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/shared.h"

namespace kx {

int16_t itereval, bxpos, bypos, solvedit, iqwas, percent;

// finalof() puts a won game beyond 20000 either way: without losemode, 33 to 31 for white gives
// 20002, while a draw stays 0.
static bool decisive(int v) { return v > 19999 || v < -19999; }

static void swapsquares(int a, int b) {
    const int16_t x = sqrx[a], y = sqry[a], p = sqrpos[a];
    sqrx[a] = sqrx[b];
    sqry[a] = sqry[b];
    sqrpos[a] = sqrpos[b];
    sqrx[b] = x;
    sqry[b] = y;
    sqrpos[b] = p;
}

void countboard() {
    int white = 0, black = 0, n = 0;
    for (int y = 1; y <= boardy; ++y)
        for (int x = 1; x <= boardx; ++x) {
            const int p = y * bmult + x;
            const int code = board[p];
            if (code == 1) {
                ++white;
            } else if (code == 2) {
                ++black;
            } else if (code == 0) {
                ++n;
                sqrx[n] = static_cast<int16_t>(x);
                sqry[n] = static_cast<int16_t>(y);
                sqrpos[n] = static_cast<int16_t>(p);
                // Shuffled while built, so moves of equal value come in a random order.
                if (randflag) swapsquares(n, pc::random() % n + 1);
            }
        }
    nwhite = static_cast<int16_t>(white);
    nblack = static_cast<int16_t>(black);
    nsqrs = static_cast<int16_t>(n);
    gamestage = static_cast<int16_t>(nempty > 0 ? int32_t{white + black} * 100 / nempty : 0);
}

void rootsetup() {
    mvx = xmvx;
    mvy = xmvy;
    mveval = xmveval;
    mvflip = xmvflip;
    mvstack = tboardstack;
    aborted = 0;
    // The value table first: it reads the stage of the counts made before.
    setalleval();
    windowlo = -32000;
    windowhi = 32000;
    for (int i = 1; i <= 40; ++i) {
        tbestxmove[i] = 0;
        tbestymove[i] = 0;
    }
    std::memset(bestline, 0, sizeof bestline);
    begbrd = static_cast<int16_t>(bmult + 1);
    // Besides ending the copied region, endbrd is the stride by which mvstack moves per ply, so it
    // must stay fixed during a search.
    endbrd = static_cast<int16_t>(boardy * bmult + boardx + 1);
    zapiq = zapmove = doingshort = maxply = ccut = upscore = endsearch = 0;
    cply = 1;
    countboard();
    cwhite = nwhite;
    cblack = nblack;
    iqwas = iqcutoff;
}

void iterloop() {
    solvedit = 0;
    itereval = 0;
    bxpos = 0;
    iqcutoff = 15;
    zapiq = 15;
    for (;;) {
        showiq();
        windowlo = -19999;
        windowhi = 19999;
        if (itereval < -19999) {
            windowlo = -32767;
            windowhi = static_cast<int16_t>(-itereval);
        }
        if (itereval > 19999) {
            windowlo = itereval;
            windowhi = 32767;
        }
        doingshort = iqcutoff <= 20 ? 1 : 0;
        shortply = 1;
        iqwas = iqcutoff;
        scanmoves();
        if (aborted == 1) return;
        // Once zapmove is set, record() stores nothing; if this pass had found no move by then,
        // the previous pass's result is put back.
        if (zapmove == 1) {
            if (tbestxmove[1] >= 1) return;
            tbesteval[1] = itereval;
            tbestxmove[1] = bxpos;
            tbestymove[1] = bypos;
            return;
        }
        itereval = tbesteval[1];
        bxpos = tbestxmove[1];
        bypos = tbestymove[1];
        xtime = pc::ticks() - starttime;
        if (targetticks == 0) targetticks = 1;
        percent = static_cast<int16_t>(static_cast<int64_t>(xtime) * 100 / targetticks);
        if (percent > 75 || aborted == 2 || nmoves < 2) return;
        // solvedit is not cleared between passes, so the first decisive value earns one more pass
        // and the second ends the loop.
        if (decisive(itereval)) {
            if (solvedit == 1) return;
            solvedit = 1;
        }
        // leafvalue() steps over 0, so a value of 0 points to a drawn finish.
        if (itereval == 0 && iqcutoff > 200) return;
        // Starts from iqwas because postmove() may have raised iqcutoff meanwhile. With 12 percent
        // used and 10 moves, 15 grows by 10, 6 and 3 to 34.
        int iq = iqwas;
        if (percent < 50) iq += 2;
        if (percent < 34) iq += 2;
        if (percent < 26) iq += 2;
        if (percent < 20) iq += 2;
        if (percent < 16) iq += 2;
        if (percent < 10) iq += 3;
        if (percent < 5) iq += 3;
        if (percent < 2) iq += 2;
        if (xtime < 0) {
            iqcutoff = static_cast<int16_t>(iq);
            return;
        }
        iq += 6;
        if (nmoves > 2) ++iq;
        if (nmoves > 4) ++iq;
        if (nmoves > 7) ++iq;
        if (nmoves > 12) ++iq;
        iqcutoff = static_cast<int16_t>(iq);
    }
}

void premove() {
    if (doingshort != 0 || endsearch != 0) return;
    // Later moves start with more of the budget spent and so are searched less deeply: move 1 adds
    // 0, move 5 adds 2.
    ccut = static_cast<int16_t>(ccut + cmove / 2);
    if (cmove == 1 && iqcutoff > 40) ccut = static_cast<int16_t>(ccut - 1);
    if (randflag) upscore = static_cast<int16_t>(upscore + pc::random() % 3);
}

int postmove() {
    xtime = pc::ticks() - starttime;
    // Between root moves the key read must not wait.
    const int key = searchhooks.key ? searchhooks.key() : 0;
    if (key == 27) {
        tbestxmove[1] = 0;
        aborted = 1;
        return 1;
    }
    if (debugflag == 0 && (xtime > 18 || cmove == 1 || cmove == nmoves)) {
        showtime();
        showthink();
    }
    // endsearch keeps this from repeating until it is cleared. iterloop() reckons the next budget
    // from iqwas, so the extra 3 does not carry over.
    if (endsearch == 0 && decisive(xeval)) {
        endsearch = 1;
        iqcutoff = static_cast<int16_t>(iqcutoff + 3);
        targetticks = endtarg;
    }
    if (iterate && timepermove != 0 && xtime > targetticks) {
        // How far this iteration has fallen short of the last one, for the
        // side to move; worked out wide so a swing between two decisive
        // values is not lost to overflow.
        int d = (itereval - tbesteval[1]) / 3;
        if (ccolor == 2) d = -d;
        if (d < 0) d = 0;
        if (d > 1) d = d + 1;
        if (d > 25) d = 25;
        // A shortfall of 30 gives d 10, then 11, so the pass stops past 29 times targettime; with
        // no shortfall, past 18 times.
        if (static_cast<int64_t>(d + 18) * targettime < xtime) {
            aborted = 2;
            return 1;
        }
    }
    if (iterate && timepermove != 0 && key == 6) {
        aborted = 2;
        return 1;
    }
    return 0;
}

}  // namespace kx
