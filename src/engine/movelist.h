// Move lists: the four-array store used as a stack, and best-first selection.
#pragma once
#include <cstdint>

#include "state/board.h"

namespace kx {

// Room for the lists of every ply of the deepest main-search line on the
// largest board: 40 plies of at most 361 moves, plus the unused entry 0.
constexpr int kListSize = 40 * 361 + 1;

extern int16_t xmvx[kListSize], xmvy[kListSize], xmveval[kListSize], xmvflip[kListSize];
extern int16_t *mvx, *mvy, *mveval, *mvflip;
extern int16_t nmoves, cmove;
extern int16_t killerx, killery;

// On the plain board, outside a search.
void genmoves();
void picknextmove();
void setkiller();

// One step of a selection sort: only the moves actually taken are ordered.
// The board's own data of each entry moves with it.
template <class B> inline void picknextmove() {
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
    const int base = static_cast<int>(mvx - xmvx);
    B::swapentries(base + c, base + best);
}

template <class B> inline void setkiller() {
    // Most killers are not among the node's moves: the board may know it at once.
    if (!B::mayhold(killerx, killery)) return;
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
