// What the main search and the exact search do alike at a node.
#pragma once
#include <cstdint>

#include "engine/search.h"
#include "engine/timing.h"
#include "rules/board.h"
#include "rules/moves.h"

namespace kx {

// The counts after ccolor's move that turned n pieces.
inline void addcounts(int n) {
    if (ccolor == 1) {
        cwhite = static_cast<int16_t>(cwhite + n + 1);
        cblack = static_cast<int16_t>(cblack - n);
    } else {
        cwhite = static_cast<int16_t>(cwhite - n);
        cblack = static_cast<int16_t>(cblack + n + 1);
    }
}

// The cut rules after a move that improved the best of the node at ply p:
// against the node one ply up (unless it passed) and the window, below the
// node running a shallow pre-search, and the closed window everywhere.
inline bool cutsafter(int p, int16_t v) {
    if (p > shortply) {
        if (ccolor == 1) {
            if ((tbesteval[p - 1] <= v && tispass[p - 1] == 0) || v >= windowhi) return true;
        } else {
            if ((tbesteval[p - 1] >= v && tispass[p - 1] == 0) || v <= windowlo) return true;
        }
    }
    return windowlo >= windowhi;
}

void newbestline(int p, int code);   // row p of the best line: the move, then the line one ply down

// The node at ply p has the value v of its move (cxpos, cypos) back: the
// window narrowed, a better value recorded as the ply's best (with the
// best line and, at the root, the display in the main search), and whether
// the node stops there.
template <bool Main> inline bool tookmove(int p, int16_t v) {
    if (trimflag) {
        if (ccolor == 2) {
            if (v < windowhi) windowhi = v;
        } else {
            if (v > windowlo) windowlo = v;
        }
    }
    if (ccolor == 1 ? v <= tbesteval[p] : v >= tbesteval[p]) return false;
    if (zapmove == 0) {
        tbesteval[p] = v;
        tbestxmove[p] = cxpos;
        tbestymove[p] = cypos;
        if (Main && p < bestflag) newbestline(p, cypos * 32 + cxpos);
    }
    if (Main && p == 1 && debugflag == 0 && zapmove == 0) showbest();
    return cutsafter(p, v);
}

}  // namespace kx
