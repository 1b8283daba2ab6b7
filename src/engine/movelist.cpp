#include "engine/movelist.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/bitboard.h"
#include "engine/linebits.h"
#include "engine/widebits.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/shared.h"

namespace kx {

int16_t xmvx[kListSize], xmvy[kListSize], xmveval[kListSize], xmvflip[kListSize];
int16_t *mvx = xmvx, *mvy = xmvy, *mveval = xmveval, *mvflip = xmvflip;
int16_t nmoves = 0, cmove = 0;
int16_t killerx = 0, killery = 0;

namespace {

// Whether one of the eight neighbours of the square at b holds oc. The three
// rows around the square are read eight squares at a time; every read stays
// inside the board array (the square lies within the largest board's ring).
#if defined(__SSE2__)
inline bool touches(const int16_t* b, int bm, __m128i oc) {
    __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b - bm - 1)), oc);
    a = _mm_or_si128(a, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b - 1)), oc));
    a = _mm_or_si128(a, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + bm - 1)), oc));
    return (_mm_movemask_epi8(a) & 0x3F) != 0;   // the first three squares of each row
}
#else
inline bool touches(const int16_t* b, int bm, int16_t oc) {
    return (b[-1] == oc) | (b[1] == oc) | (b[-bm - 1] == oc) | (b[-bm] == oc) | (b[-bm + 1] == oc) |
           (b[bm - 1] == oc) | (b[bm] == oc) | (b[bm + 1] == oc);
}
#endif

}  // namespace

void genmoves() {
    if (bbon) {
        bbgenmoves();
        return;
    }
    if (lbon) {
        lbgenmoves();
        return;
    }
    if (wbon) {
        wbgenmoves();
        return;
    }
    nmoves = 0;
    execmove = 0;
    const int16_t n = nsqrs;
#if defined(__SSE2__)
    const __m128i oc = _mm_set1_epi16(static_cast<int16_t>(3 - ccolor));
#else
    const int16_t oc = static_cast<int16_t>(3 - ccolor);
#endif
    const int bm = bmult;
    int last = 0;          // list position of the last empty square
    bool tested = false;   // whether the move test ran on it
    for (int i = 1; i <= n; ++i) {
        const int16_t p = sqrpos[i];
        if (board[p] != 0) continue;
        last = i;
        // Most empty squares touch no opponent piece: the move test would
        // find nothing there, so it is not run.
        if (!touches(board + p, bm, oc)) {
            tested = false;
            continue;
        }
        tested = true;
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
    // Leave the move test's globals as a test of the last empty square
    // would have left them.
    if (last != 0 && !tested) {
        tpos = sqrpos[last];
        cxpos = sqrx[last];
        cypos = sqry[last];
        fevalpos();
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
    if (bbon || lbon || wbon) {
        const int base = static_cast<int>(mvx - xmvx);
        if (wbon) {
            const wide w = xmvwide[base + c];
            xmvwide[base + c] = xmvwide[base + best];
            xmvwide[base + best] = w;
        }
        t = xmvraw[base + c]; xmvraw[base + c] = xmvraw[base + best]; xmvraw[base + best] = t;
        const uint64_t m = xmvmask[base + c];
        xmvmask[base + c] = xmvmask[base + best];
        xmvmask[base + best] = m;
    }
}

void setkiller() {
    // Most killers are not among the node's moves: one bit says so.
    if (bbon && (killerx < 1 || killerx > 8 || killery < 1 || killery > 8 ||
                 !(bblegal[cply] >> ((killery - 1) * 8 + killerx - 1) & 1)))
        return;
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
