#include "engine/plainboard.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/movelist.h"

namespace kx {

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

void PlainBoard::genmoves() {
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

}  // namespace kx
