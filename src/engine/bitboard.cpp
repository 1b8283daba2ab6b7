#include "engine/bitboard.h"

#include "eval/values.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kx {

namespace {

// Table values of the layout's bits; and for a move on s whose line of
// turned pieces is closed by the own piece on j, the sum of the table over
// the pieces turned plus their number times 2^20 (the sums stay far inside
// 20 bits): what the move's score and count add for that line.
template <class W> struct BitsTables {
    static constexpr int S = Bits<W>::S, N = Bits<W>::N;
    static inline int16_t val[N];
    // rows N to N + 7 of gain, flipsof and acc, and of ray (the rays of
    // Bits), are bits that are no moves: a direction's first capture is
    // gathered without a branch, on a row of its own when there is none, so
    // that no direction waits for another's store
    static inline int32_t gain[N + 8][N];
    static inline W flipsof[N + 8];
    static inline int32_t acc[N + 8];
    static constexpr struct Rays {
        W r[N + 8][8];
        constexpr Rays() : r{} {
            for (int s = 0; s < N; ++s)
                for (int d = 0; d < 8; ++d) r[s][d] = Bits<W>::rays.r[s][d];
        }
    } ray{};
    // each bit's column and row
    static constexpr struct Masks {
        int16_t column[N], row[N];
        constexpr Masks() : column{}, row{} {
            for (int s = 0; s < N; ++s) {
                column[s] = static_cast<int16_t>(s % S + 1);
                row[s] = static_cast<int16_t>(s / S + 1);
            }
        }
    } masks{};
    static constexpr const int16_t* column = masks.column;
    static constexpr const int16_t* row = masks.row;
};

constexpr int kCountShift = 20;

// f(s) for each bit s of m, lowest first; a wide word half by half.
template <class F> inline void eachbit(uint64_t m, F f) {
    for (; m; m &= m - 1) f(__builtin_ctzll(m));
}
template <class F> inline void eachbit(wide m, F f) {
    eachbit(static_cast<uint64_t>(m), f);
    for (uint64_t h = static_cast<uint64_t>(m >> 64); h; h &= h - 1) f(64 + __builtin_ctzll(h));
}

template <class W> constexpr W sidemask() {
    W m = 0;
    for (int s = 0; s < Bits<W>::N; ++s)
        if (s % Bits<W>::S != 0 && s % Bits<W>::S != Bits<W>::S - 1) m |= static_cast<W>(1) << s;
    return m;
}

// The squares that capture back along direction Sh: own grown through
// `through` (the opponent's pieces that may carry a line), by doubling
// steps until a step is longer than the longest run of opponent pieces a
// line of the layout holds, then one step past the run.
template <class W, int Sh> inline W shift(W b) {
    if constexpr (sizeof(W) > 8 && Sh != 0 && (Sh > 0 ? Sh : -Sh) < 64) {
        // by halves: a double shift is slow on some processors
        constexpr int k = Sh > 0 ? Sh : -Sh;
        const uint64_t lo = static_cast<uint64_t>(b), hi = static_cast<uint64_t>(b >> 64);
        uint64_t l, h;
        if constexpr (Sh > 0) {
            l = lo << k;
            h = (hi << k) + (lo >> (64 - k));
        } else {
            l = (lo >> k) + (hi << (64 - k));
            h = hi >> k;
        }
        return static_cast<W>(h) << 64 | l;
    } else if constexpr (Sh > 0) {
        return b << Sh;
    } else {
        return b >> -Sh;
    }
}

template <class W, int Sh> inline W grow(W own, W through) {
    W g = own | (through & shift<W, Sh>(own));
    W p = through & shift<W, Sh>(through);
    g |= p & shift<W, 2 * Sh>(g);
    if constexpr (Bits<W>::S - 2 > 3) {
        p &= shift<W, 2 * Sh>(p);
        g |= p & shift<W, 4 * Sh>(g);
    }
    if constexpr (Bits<W>::S - 2 > 7) {
        p &= shift<W, 4 * Sh>(p);
        g |= p & shift<W, 8 * Sh>(g);
    }
    return shift<W, Sh>(g & ~own);
}

#if defined(__SSE2__)
// The wide word's grow in one vector register: an and or an or is one
// instruction there, not two, and the halves need no registers of their own.
template <int Sh> inline __m128i vshift(__m128i b) {
    constexpr int k = Sh > 0 ? Sh : -Sh;
    if constexpr (k >= 64) {
        return Sh > 0 ? _mm_slli_epi64(_mm_slli_si128(b, 8), k - 64) : _mm_srli_epi64(_mm_srli_si128(b, 8), k - 64);
    } else if constexpr (Sh > 0) {
        return _mm_or_si128(_mm_slli_epi64(b, k), _mm_srli_epi64(_mm_slli_si128(b, 8), 64 - k));
    } else {
        return _mm_or_si128(_mm_srli_epi64(b, k), _mm_slli_epi64(_mm_srli_si128(b, 8), 64 - k));
    }
}

inline wide vwide(__m128i v) {
    return static_cast<wide>(static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)))) << 64 |
           static_cast<uint64_t>(_mm_cvtsi128_si64(v));
}

template <int Sh> inline __m128i vgrow(__m128i own, __m128i through) {
    __m128i g = _mm_or_si128(own, _mm_and_si128(through, vshift<Sh>(own)));
    __m128i p = _mm_and_si128(through, vshift<Sh>(through));
    g = _mm_or_si128(g, _mm_and_si128(p, vshift<2 * Sh>(g)));
    p = _mm_and_si128(p, vshift<2 * Sh>(p));
    g = _mm_or_si128(g, _mm_and_si128(p, vshift<4 * Sh>(g)));
    p = _mm_and_si128(p, vshift<4 * Sh>(p));
    g = _mm_or_si128(g, _mm_and_si128(p, vshift<8 * Sh>(g)));
    return vshift<Sh>(_mm_andnot_si128(own, g));
}
#endif

}  // namespace

template <class W> bool Bits<W>::enter() {
    const int bx = boardx, by = boardy, bm = bmult;
    if (bx < BitsLayout<W>::smallest || bx > S || by < 1 || by > S || bm != bx + 2 || nsqrs > N ||
        nsqrs < 0)
        return false;
    // The ring must hold the border code all round: the words end every
    // line at the board's edge.
    for (int x = 0; x <= bx + 1; ++x)
        if (board[x] != -4 || board[(by + 1) * bm + x] != -4) return false;
    for (int y = 1; y <= by; ++y)
        if (board[y * bm] != -4 || board[y * bm + bx + 1] != -4) return false;
    // The list: distinct squares of the board, each with its own column and row.
    W l = 0;
    for (int i = 1; i <= nsqrs; ++i) {
        const int x = sqrx[i], y = sqry[i];
        if (x < 1 || x > bx || y < 1 || y > by || sqrpos[i] != y * bm + x) return false;
        const int s = (y - 1) * S + x - 1;
        if (l >> s & 1) return false;
        l |= static_cast<W>(1) << s;
    }
    W w = 0, b = 0, o = 0;
    for (int y = 1; y <= by; ++y)
        for (int x = 1; x <= bx; ++x) {
            const int16_t c = board[y * bm + x];
            const W m = static_cast<W>(1) << ((y - 1) * S + x - 1);
            if (c == 1) w |= m;
            else if (c == 2) b |= m;
            else if (c == 0) o |= m;
        }
    for (int s = 0; s < N; ++s) rank[s] = 0;
    for (int i = 1; i <= nsqrs; ++i) {
        const int s = (sqry[i] - 1) * S + sqrx[i] - 1;
        rank[s] = static_cast<uint8_t>(i);
        bit[i] = static_cast<uint8_t>(s);
    }
    using T = BitsTables<W>;
    for (int s = 0; s < N; ++s) {
        const int x = s % S + 1, y = s / S + 1;
        T::val[s] = x <= bx && y <= by ? poseval[y * bm + x] : 0;
    }
    for (int s = 0; s < N; ++s)
        for (int d = 0; d < 8; ++d) {
            int sum = 0, k = 0;
            for (W m = rays.r[s][d]; m;) {
                // the ray's squares nearest s first
                const int j = d < 4 ? lowbit(m) : highbit(m);
                m &= ~(static_cast<W>(1) << j);
                T::gain[s][j] = sum + (k << kCountShift);
                sum += T::val[j];
                ++k;
            }
        }
    sorted = true;
    moved = false;
    for (int i = 2; i <= nsqrs; ++i)
        if (bit[i] < bit[i - 1]) sorted = false;
    white = w;
    black = b;
    open = o;
    list = l;
    return true;
}

template <class W> void Bits<W>::leave() {
    if (!moved) return;
    moved = false;
    for (int i = 1; i <= nsqrs; ++i) {
        sqrx[i] = static_cast<int16_t>(column(i));
        sqry[i] = static_cast<int16_t>(row(i));
        sqrpos[i] = static_cast<int16_t>(sqry[i] * bmult + sqrx[i]);
    }
}

// The node's moves on the words, by the ray directions they capture along.
template <class W> int Bits<W>::prepare() {
    nmoves = 0;
    execmove = 0;
    // capture[d]: the squares that capture along ray direction d; a line
    // grown eastward from own captures westward from its end, and so on
    W* const md = capture;
    W lg;
#if defined(__SSE2__)
    if constexpr (sizeof(W) > 8) {
        static constexpr W sides = sidemask<W>();
        auto load = [](const W& w) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&w)); };
        const __m128i own = load(ccolor == 1 ? white : black), opp = load(ccolor == 1 ? black : white);
        const __m128i side = _mm_and_si128(opp, load(sides));
        const __m128i empty = _mm_andnot_si128(_mm_or_si128(own, opp), _mm_and_si128(load(open), load(list)));
        __m128i any = _mm_setzero_si128();
        auto put = [&](int d, __m128i g) {
            g = _mm_and_si128(g, empty);
            any = _mm_or_si128(any, g);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&md[d]), g);
        };
        put(4, vgrow<1>(own, side));
        put(0, vgrow<-1>(own, side));
        put(5, vgrow<S>(own, opp));
        put(1, vgrow<-S>(own, opp));
        put(7, vgrow<S - 1>(own, side));
        put(3, vgrow<-(S - 1)>(own, side));
        put(6, vgrow<S + 1>(own, side));
        put(2, vgrow<-(S + 1)>(own, side));
        lg = vwide(any);
    } else
#endif
    {
        const W own = ccolor == 1 ? white : black;
        const W opp = ccolor == 1 ? black : white;
        const W empty = open & ~(own | opp) & list;
        const W side = opp & sidemask<W>();
        md[4] = grow<W, 1>(own, side) & empty;
        md[0] = grow<W, -1>(own, side) & empty;
        md[5] = grow<W, S>(own, opp) & empty;
        md[1] = grow<W, -S>(own, opp) & empty;
        md[7] = grow<W, S - 1>(own, side) & empty;
        md[3] = grow<W, -(S - 1)>(own, side) & empty;
        md[6] = grow<W, S + 1>(own, side) & empty;
        md[2] = grow<W, -(S + 1)>(own, side) & empty;
        lg = md[0] | md[1] | md[2] | md[3] | md[4] | md[5] | md[6] | md[7];
    }
    legal[cply] = lg;
    return count(lg);
}

namespace {

// The captures along each direction of the moves that capture along it,
// into acc and, with Masks, flipsof.
template <class W, bool Masks> inline void bydirection(const W* md, W nopp) {
    using B = Bits<W>;
    using T = BitsTables<W>;
    W* const flipsof = T::flipsof;
    int32_t* const acc = T::acc;
    if constexpr (sizeof(W) == 8) {
        // Most directions capture with one move or none: the first without
        // a branch (on the direction's own row of no move when there is
        // none), the others in a loop seldom entered. The end bit of the
        // word stands in for a ray's end, which no capture reaches.
        static_assert(B::N == 64);
        const uint64_t top = uint64_t{1} << 63;
#pragma GCC unroll 8
        for (int d = 0; d < 8; ++d) {
            // toward higher bits the first square past the run is the
            // lowest of the ray's that is no opponent's, toward lower bits
            // the highest
            auto one = [&](int s) {
                const uint64_t r = T::ray.r[s][d], ends = r & nopp;
                const int j = d < 4 ? __builtin_ctzll(ends | top) : __builtin_clzll(ends | 1) ^ 63;
                if constexpr (Masks) flipsof[s] |= r & (d < 4 ? B::rays.below[j] : B::rays.above[j]);
                acc[s] += T::gain[s][j];
            };
            uint64_t m = md[d];
            // bit 63 stands in when there is none, and 64 + d for it
            one(__builtin_ctzll(m | top) + ((0 - (m == 0)) & (d + 1)));
            m &= m - 1;
            if (__builtin_expect(m != 0, 0)) eachbit(m, one);
        }
        return;
    }
    for (int d = 0; d < 4; ++d)
        eachbit(md[d], [&](int s) {
            const W r = B::rays.r[s][d];
            const int j = B::lowbit(r & nopp);
            if constexpr (Masks) flipsof[s] |= r & B::rays.below[j];
            acc[s] += T::gain[s][j];
        });
    for (int d = 4; d < 8; ++d)
        eachbit(md[d], [&](int s) {
            const W r = B::rays.r[s][d];
            const int j = B::highbit(r & nopp);
            if constexpr (Masks) flipsof[s] |= r & B::rays.above[j];
            acc[s] += T::gain[s][j];
        });
}

// Over the moves that prepare() found: the table sum and count of each
// move's captures packed as in gain, and with Masks its flips, gathered
// direction by direction over the moves that capture in that direction (j
// is the own piece that closes a capture); then emit(s, a, flips) for each
// move in square-list order. The gathered words stay 0 but for the moves
// of the node being listed.
template <class W, bool Masks, class E> inline void gather(E emit) {
    using B = Bits<W>;
    using T = BitsTables<W>;
    const W* const md = B::capture;
    const W nopp = ~(ccolor == 1 ? B::black : B::white);
    bydirection<W, Masks>(md, nopp);
    W* const flipsof = T::flipsof;
    int32_t* const acc = T::acc;
    const int sign = ccolor == 2 ? -1 : 1;
    int k = 0;
    auto one = [&](int s) {
        const int32_t a = acc[s];
        const int sum = static_cast<int32_t>(static_cast<uint32_t>(a) << (32 - kCountShift)) >> (32 - kCountShift);
        const int ev = sign * (T::val[s] + 2 * sum);
        emit(++k, s, ev, (a - sum) >> kCountShift);
        acc[s] = 0;
        if constexpr (Masks) flipsof[s] = 0;
    };
    const W lg = B::legal[cply];
    if (B::sorted) {
        // the bits themselves are in list order
        eachbit(lg, one);
    } else {
        W ranks = 0;   // bit r - 1 for list position r
        eachbit(lg, [&](int s) { ranks |= B::bitof(B::rank[s] - 1); });
        eachbit(ranks, [&](int r) { one(B::bit[r + 1]); });
    }
    nmoves = static_cast<int16_t>(k);
}

}  // namespace

// The list on the words: every legal move with its flip mask and score, in
// square-list order.
template <class W> void Bits<W>::emitlist() {
    using T = BitsTables<W>;
    // the node's arrays as locals, which the stores cannot change
    const int base = static_cast<int>(mvx - xmvx);
    int16_t *const x = mvx, *const y = mvy, *const key = mveval, *const count = mvflip;
    W* const m = mask + base;
    int16_t* const score = raw + base;
    gather<W, true>([=](int k, int s, int ev, int n) {
        x[k] = T::column[s];
        y[k] = T::row[s];
        key[k] = static_cast<int16_t>(ev);
        count[k] = static_cast<int16_t>(n);
        m[k] = T::flipsof[s];
        score[k] = static_cast<int16_t>(ev);
    });
}

template <class W> void Bits<W>::emitleaves(Leaf* e) {
    using T = BitsTables<W>;
    gather<W, false>([&](int k, int s, int ev, int n) {
        e[k] = {static_cast<int16_t>(ev), static_cast<int16_t>(ev), static_cast<uint8_t>(T::column[s]),
                static_cast<uint8_t>(T::row[s]), static_cast<uint8_t>(n), 0};
    });
}

template struct Bits<uint64_t>;
template struct Bits<wide>;

}  // namespace kx
