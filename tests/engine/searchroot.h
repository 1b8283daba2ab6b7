// The search state a computer move starts from, as the computer's turn sets
// it, without the book, the clock or the panel.
#pragma once
#include <cstring>

#include "engine/movelist.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "eval/values.h"
#include "game/panel.h"
#include "rules/board.h"

namespace kxtest {

inline void rootstate() {
    using namespace kx;
    mvx = xmvx;
    mvy = xmvy;
    mveval = xmveval;
    mvflip = xmvflip;
    mvstack = tboardstack;
    aborted = zapiq = zapmove = doingshort = maxply = ccut = upscore = endsearch = 0;
    cply = 1;
    windowlo = -32000;
    windowhi = 32000;
    for (int i = 1; i <= 40; ++i) tbestxmove[i] = tbestymove[i] = 0;
    std::memset(bestline, 0, sizeof bestline);
    begbrd = static_cast<int16_t>(bmult + 1);
    endbrd = static_cast<int16_t>(boardy * bmult + boardx + 1);
    countpieces();
    setalleval();
    countpieces();
    cwhite = nwhite;
    cblack = nblack;
    starttime = 0;
    targettime = targetticks = endtarg = zapticks = 0;
    iqwas = iqcutoff;
}

}  // namespace kxtest
