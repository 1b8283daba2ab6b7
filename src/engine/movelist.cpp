#include "engine/movelist.h"

#include "game/panel.h"
#include "rules/board.h"
#include "rules/moves.h"

namespace kx {

int16_t xmvx[kListSize], xmvy[kListSize], xmveval[kListSize], xmvflip[kListSize];
int16_t *mvx = xmvx, *mvy = xmvy, *mveval = xmveval, *mvflip = xmvflip;
int16_t nmoves = 0, cmove = 0;
int16_t killerx = 0, killery = 0;

void genmoves() {
    nmoves = 0;
    execmove = 0;
    const int16_t n = nsqrs;
    for (int i = 1; i <= n; ++i) {
        const int16_t p = sqrpos[i];
        if (board[p] != 0) continue;
        tpos = p;
        cxpos = sqrx[i];
        cypos = sqry[i];
        fevalpos();
        if (islegal) {
            const int16_t k = ++nmoves;
            mvx[k] = cxpos;
            mvy[k] = cypos;
            mveval[k] = ceval;
            mvflip[k] = nflip;
        }
    }
}

// One step of a selection sort: only the moves actually taken are ordered.
void picknextmove() {
    const int c = cmove, n = nmoves;
    if (c >= n) return;
    int best = c;
    int16_t bestval = mveval[c];
    if (ccolor == 1) {
        for (int i = c + 1; i <= n; ++i)
            if (mveval[i] > bestval) { bestval = mveval[i]; best = i; }
    } else {
        for (int i = c + 1; i <= n; ++i)
            if (mveval[i] < bestval) { bestval = mveval[i]; best = i; }
    }
    if (best == c) return;
    int16_t t;
    t = mvx[c]; mvx[c] = mvx[best]; mvx[best] = t;
    t = mvy[c]; mvy[c] = mvy[best]; mvy[best] = t;
    t = mveval[c]; mveval[c] = mveval[best]; mveval[best] = t;
    t = mvflip[c]; mvflip[c] = mvflip[best]; mvflip[best] = t;
}

void setkiller() {
    for (int i = 1; i <= nmoves; ++i) {
        if (mvx[i] == killerx && mvy[i] == killery) {
            if (ccolor == 2)
                mveval[i] = static_cast<int16_t>(mveval[i] - 20);
            else
                mveval[i] = static_cast<int16_t>(mveval[i] + 20);
            return;
        }
    }
}

}  // namespace kx
