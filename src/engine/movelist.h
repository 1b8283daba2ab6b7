// Move lists: the four-array store used as a stack, and best-first selection.
#pragma once
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "state/board.h"

namespace kx {

// Room for the lists of every ply of the deepest main-search line on the
// largest board: 40 plies of at most 361 moves, plus the unused entry 0.
constexpr int kListSize = 40 * 361 + 1;

// Columns, rows and scores have room for eight entries at a time to be read
// past a list.
extern int16_t xmvx[kListSize + 7], xmvy[kListSize + 7], xmveval[kListSize + 7], xmvflip[kListSize];
extern int16_t *mvx, *mvy, *mveval, *mvflip;
extern int16_t nmoves, cmove;
extern int16_t killerx, killery;

// A move of a node whose children are all scored as leaves in its loop:
// what that loop reads of it, with nothing kept for a board to make it.
struct Leaf {
    int16_t key;     // its place in the order, as mveval (the killer bonus added later)
    int16_t raw;     // its score, as play() gives ceval
    uint8_t x, y;    // column and row
    uint8_t flips;   // pieces it turns
    uint8_t unused;
};

// On the plain board, outside a search.
void genmoves();
void picknextmove();
void setkiller();

// The position from c to n of the greatest score for white, the smallest for
// black, the first of equals, one entry at a time: for a short list whose
// scores were just written, which a wide read would wait for.
inline int firstbest(int c, int n) {
    const int flip = ccolor == 1 ? 0 : -1;   // ~v orders the scores the other way round
    int best = c, bestval = mveval[c] ^ flip;
    for (int i = c + 1; i <= n; ++i) {
        const int v = mveval[i] ^ flip;
        const bool better = v > bestval;
        best = better ? i : best;
        bestval = better ? v : bestval;
    }
    return best;
}

// The same position, the entry to take next. Which entry wins is
// anyone's guess, so no branch depends on it; eight entries are compared at
// once.
inline int bestentry(int c, int n) {
#if defined(__SSE2__)
    const int flip = ccolor == 1 ? 0 : -1;   // ~v orders the scores the other way round
    const __m128i lanes = _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0);
    const __m128i least = _mm_set1_epi16(-32768);
    const __m128i sign = _mm_set1_epi16(static_cast<int16_t>(flip));
    // the greatest key, eight entries at a time; the last eight read past
    // the list are left out
    __m128i m = least;
    for (int i = c; i <= n; i += 8) {
        const __m128i valid = _mm_cmplt_epi16(lanes, _mm_set1_epi16(static_cast<int16_t>(n - i + 1)));
        const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mveval + i)), sign);
        m = _mm_max_epi16(m, _mm_or_si128(_mm_and_si128(valid, v), _mm_andnot_si128(valid, least)));
    }
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0xB1));
    m = _mm_max_epi16(m, _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0xB1), 0xB1));
    // then the first entry that holds it
    for (int i = c;; i += 8) {
        const __m128i valid = _mm_cmplt_epi16(lanes, _mm_set1_epi16(static_cast<int16_t>(n - i + 1)));
        const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mveval + i)), sign);
        const int hit = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(v, m), valid));
        if (hit) return i + (__builtin_ctz(static_cast<unsigned>(hit)) >> 1);
    }
#else
    return firstbest(c, n);
#endif
}

// One step of a selection sort: only the moves actually taken are ordered.
// The board's own data of each entry moves with it.
template <class B> inline void picknextmove() {
    const int c = cmove, n = nmoves;
    if (c >= n) return;
    const int best = bestentry(c, n);
    int16_t t;
    t = mvx[c]; mvx[c] = mvx[best]; mvx[best] = t;
    t = mvy[c]; mvy[c] = mvy[best]; mvy[best] = t;
    t = mveval[c]; mveval[c] = mveval[best]; mveval[best] = t;
    t = mvflip[c]; mvflip[c] = mvflip[best]; mvflip[best] = t;
    const int base = static_cast<int>(mvx - xmvx);
    B::swapentries(base + c, base + best);
}

// The first position of the list that holds the move (x, y), or 0.
inline int findentry(int x, int y) {
    const int n = nmoves;
#if defined(__SSE2__)
    const __m128i lanes = _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0);
    const __m128i wx = _mm_set1_epi16(static_cast<int16_t>(x)), wy = _mm_set1_epi16(static_cast<int16_t>(y));
    for (int i = 1; i <= n; i += 8) {
        // the columns and rows read past the list stay inside the store
        const __m128i valid = _mm_cmplt_epi16(lanes, _mm_set1_epi16(static_cast<int16_t>(n - i + 1)));
        const __m128i hx = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mvx + i)), wx);
        const __m128i hy = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mvy + i)), wy);
        const int hit = _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(hx, hy), valid));
        if (hit) return i + (__builtin_ctz(static_cast<unsigned>(hit)) >> 1);
    }
#else
    for (int i = 1; i <= n; ++i)
        if (mvx[i] == x && mvy[i] == y) return i;
#endif
    return 0;
}

template <class B> inline void setkiller() {
    // Most killers are not among the node's moves: the board may know it at once.
    if (!B::mayhold(killerx, killery)) return;
    const int i = findentry(killerx, killery);
    if (i == 0) return;
    if (ccolor == 2)
        mveval[i] = static_cast<int16_t>(mveval[i] - 20);
    else
        mveval[i] = static_cast<int16_t>(mveval[i] + 20);
}

}  // namespace kx
