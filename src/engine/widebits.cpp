/*
 * Generates moves and flip masks with 128-bit boards while a search runs on a square board of 9 to
 * 11 columns. wbenter checks the position, copies the board, the square list and poseval into
 * masks and tables, and sets wbon; wbleave clears it. In between, wbgenmoves fills the current
 * move list from the two colour masks, and wbflips answers for a single square. wbposbit and
 * wbrank are inverse to each other, so an exchange in the list has to be passed on through
 * wbswapped.
 */
#include "engine/widebits.h"

#include "engine/bitboard.h"
#include "engine/movelist.h"
#include "eval/values.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/shared.h"

namespace kx {

bool wbon = false;
wide wbwhite, wbblack, wbopen;
uint8_t wbposbit[122];
wide wbsave[kPlyTables][2];
wide xmvwide[kListSize];

namespace {

constexpr wide kOne = 1;
int wn;                   // boardx while the search runs
wide wblist;              // squares of the square list
wide wbside;              // the columns other than the first and the last
uint8_t wbrank[128];      // list position of each square (0: not in the list)
uint8_t wbrow[128];       // row of each bit, from 0
uint8_t wbcol[128];       // column of each bit, from 0
wide wbrays[121][8];      // as the rays of the bitboards: E, S, SE, SW, then W, N, NW, NE
int16_t wbval[128];       // poseval of each square
int16_t wbpre[121][8][11];   // sum of poseval over the first k squares of each ray

// x must not be 0, for which the zero count is undefined. Bit 70 leaves the low word empty and
// gives 64 + 6.
inline int lowbit(wide x) {
    const uint64_t lo = static_cast<uint64_t>(x);
    return lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(static_cast<uint64_t>(x >> 64));
}

inline int highbit(wide x) {
    const uint64_t hi = static_cast<uint64_t>(x >> 64);
    return hi ? 127 - __builtin_clzll(hi) : 63 - __builtin_clzll(static_cast<uint64_t>(x));
}

}  // namespace

int wbcount(wide x) {
    return bbcount(static_cast<uint64_t>(x)) + bbcount(static_cast<uint64_t>(x >> 64));
}

// Discs that own would flip by playing at bit s, 0 if there are none. On a ray the nearest square
// outside opp ends the run, which counts if that square is own. Directions 0 to 3 lead to higher
// bits, so nearest means lowest there and highest in the other four.
wide wbflips(int s, wide own, wide opp) {
    const wide* r = wbrays[s];
    wide f = 0;
    for (int d = 0; d < 4; ++d) {
        const wide b = r[d] & ~opp;
        // Isolates the lowest bit. From s = 0 with opp on bits 1 and 2 and own on 3, x is 8 and x
        // - 1 keeps bits 1 and 2. If b is 0, so is x, and nothing is added.
        const wide x = b & (0 - b);
        if (x & own) f |= (x - 1) & r[d];
    }
    for (int d = 4; d < 8; ++d) {
        const wide b = r[d] & ~opp;
        // highbit has no answer for 0, so this half needs the test that the first half can do
        // without.
        if (!b) continue;
        const int j = highbit(b);
        if (own >> j & 1) f |= r[d] & ~((kOne << j << 1) - 1);
    }
    return f;
}

bool wbenter() {
    const int n = boardx, bm = bmult;
    // Eleven columns need 121 of the 128 bits; twelve would need 144. The refusals come before the
    // shared tables are written, so false leaves them as they were.
    if (n < 9 || n > 11 || boardy != n || bm != n + 2 || nsqrs > n * n || nsqrs < 0) return false;
    for (int x = 0; x <= n + 1; ++x)
        if (board[x] != -4 || board[(n + 1) * bm + x] != -4) return false;
    for (int y = 1; y <= n; ++y)
        if (board[y * bm] != -4 || board[y * bm + n + 1] != -4) return false;
    wide list = 0;
    for (int i = 1; i <= nsqrs; ++i) {
        const int x = sqrx[i], y = sqry[i];
        if (x < 1 || x > n || y < 1 || y > n || sqrpos[i] != y * bm + x) return false;
        const int s = (y - 1) * n + x - 1;
        if (list >> s & 1) return false;
        list |= kOne << s;
    }
    // The rays depend on the size alone and are kept between calls. wn starts at 0, so the first
    // accepted call builds them.
    if (wn != n) {
        // the geometry of this size
        wn = n;
        wbside = 0;
        for (int s = 0; s < 128; ++s) {
            wbrow[s] = static_cast<uint8_t>(s / n);
            wbcol[s] = static_cast<uint8_t>(s % n);
            if (s < n * n && s % n != 0 && s % n != n - 1) wbside |= kOne << s;
        }
        const int dx[8] = {1, 0, 1, -1, -1, 0, -1, 1};
        const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        for (int s = 0; s < n * n; ++s)
            for (int d = 0; d < 8; ++d) {
                int x = s % n + dx[d], y = s / n + dy[d];
                wide m = 0;
                while (x >= 0 && x < n && y >= 0 && y < n) {
                    m |= kOne << (y * n + x);
                    x += dx[d];
                    y += dy[d];
                }
                wbrays[s][d] = m;
            }
    }
    wide w = 0, b = 0, open = 0;
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            // Other codes, such as -4, enter none of the masks, so these squares end a run without
            // capturing.
            const int16_t c = board[y * bm + x];
            const wide m = kOne << ((y - 1) * n + x - 1);
            if (c == 1) w |= m;
            else if (c == 2) b |= m;
            else if (c == 0) open |= m;
        }
    for (int s = 0; s < 128; ++s) {
        wbrank[s] = 0;
        wbval[s] = s < n * n ? poseval[(s / n + 1) * bm + s % n + 1] : 0;
    }
    for (int i = 1; i <= nsqrs; ++i) {
        const int s = (sqry[i] - 1) * n + sqrx[i] - 1;
        wbrank[s] = static_cast<uint8_t>(i);
        wbposbit[i] = static_cast<uint8_t>(s);
    }
    for (int s = 0; s < n * n; ++s)
        for (int d = 0; d < 8; ++d) {
            int sum = 0, k = 0;
            wbpre[s][d][0] = 0;
            // Running sums outward from s let wbgenmoves look up the worth of k captured discs at
            // index k. Ten squares is the longest ray on 11 columns.
            for (wide m = wbrays[s][d]; m && k < 10;) {
                const int j = d < 4 ? lowbit(m) : highbit(m);   // nearest s first
                m &= ~(kOne << j);
                sum += wbval[j];
                wbpre[s][d][++k] = static_cast<int16_t>(sum);
            }
            while (k < 10) wbpre[s][d][++k] = static_cast<int16_t>(sum);
        }
    wbwhite = w;
    wbblack = b;
    wbopen = open;
    wblist = list;
    wbon = true;
    return true;
}

void wbleave() { wbon = false; }

// The squares are exchanged first and both ranks read back from them. wblist needs no change, as
// the set of squares stays the same.
void wbswapped(int a, int b) {
    const uint8_t t = wbposbit[a];
    wbposbit[a] = wbposbit[b];
    wbposbit[b] = t;
    wbrank[wbposbit[a]] = static_cast<uint8_t>(a);
    wbrank[wbposbit[b]] = static_cast<uint8_t>(b);
}

// genmoves on the wide bitboards, as on the bitboards of the smaller boards.
void wbgenmoves() {
    nmoves = 0;
    execmove = 0;
    const int n = wn;
    const int16_t cc = ccolor;
    const wide own = cc == 1 ? wbwhite : wbblack;
    const wide opp = cc == 1 ? wbblack : wbwhite;
    // wblist ensures a rank of at least 1; rank 0 would make the shift by rank - 1 negative.
    const wide empty = wbopen & ~(own | opp) & wblist;
    // Sideways and diagonal shifts can wrap into a neighbouring row. A captured disc in those
    // directions has a square on both sides, so dropping the edge columns loses nothing and stops
    // the wrap.
    const wide side = opp & wbside;
    // md[d]: the squares that capture along ray direction d; a line grown
    // eastward from own captures westward from its end, and so on
    wide md[8];
    // A run has at most n - 2 discs. The first shift finds one and the loop adds the rest: 1 + 6 =
    // 7 on 9 columns.
    const int steps = n - 3;
    auto grow = [&](int d, int shift, wide mask) __attribute__((always_inline)) {
        wide t = mask & (shift > 0 ? own << shift : own >> -shift);
        for (int i = 0; i < steps; ++i) t |= mask & (shift > 0 ? t << shift : t >> -shift);
        md[d] = (shift > 0 ? t << shift : t >> -shift) & empty;
    };
    grow(4, 1, side);
    grow(0, -1, side);
    grow(5, n, opp);
    grow(1, -n, opp);
    grow(7, n - 1, side);
    grow(3, -(n - 1), side);
    grow(6, n + 1, side);
    grow(2, -(n + 1), side);
    const wide legal = md[0] | md[1] | md[2] | md[3] | md[4] | md[5] | md[6] | md[7];
    wide flips[121];
    int sums[121], counts[121];
    wide ranks = 0;   // bit r - 1 for list position r
    for (wide m = legal; m; m &= m - 1) {
        const int s = lowbit(m);
        flips[s] = 0;
        sums[s] = 0;
        counts[s] = 0;
        ranks |= kOne << (wbrank[s] - 1);
    }
    for (int d = 0; d < 4; ++d)
        for (wide m = md[d]; m; m &= m - 1) {
            const int s = lowbit(m);
            const wide r = wbrays[s][d];
            // md[d] already proves that an own disc closes this run, so b is not 0 and own is not
            // tested again.
            const wide b = r & ~opp;
            const int j = lowbit(b);
            // From column 2 to a closing disc in column 5, k is 5 - 2 - 1 = 2 flipped discs.
            const int k = (d == 0 ? wbcol[j] - wbcol[s] : wbrow[j] - wbrow[s]) - 1;
            flips[s] |= ((b & (0 - b)) - 1) & r;
            sums[s] += wbpre[s][d][k];
            counts[s] += k;
        }
    for (int d = 4; d < 8; ++d)
        for (wide m = md[d]; m; m &= m - 1) {
            const int s = lowbit(m);
            const wide r = wbrays[s][d];
            const int j = highbit(r & ~opp);
            const int k = (d == 4 ? wbcol[s] - wbcol[j] : wbrow[s] - wbrow[j]) - 1;
            flips[s] |= r & ~((kOne << j << 1) - 1);
            sums[s] += wbpre[s][d][k];
            counts[s] += k;
        }
    // mvx points into xmvx, so the difference is this node's offset in the parallel arrays.
    const int base = static_cast<int>(mvx - xmvx);
    int k = 0;
    // Walking the ranks upward puts the moves in list order, not board order.
    for (; ranks; ranks &= ranks - 1) {
        const int r = lowbit(ranks) + 1;
        const int s = wbposbit[r];
        // A flipped disc counts twice, lost by one side and gained by the other. A square worth 3
        // with flips worth 5 gives 13, or -13 for code 2.
        int ev = wbval[s] + 2 * sums[s];
        if (cc == 2) ev = -ev;
        ++k;
        mvx[k] = sqrx[r];
        mvy[k] = sqry[r];
        mveval[k] = static_cast<int16_t>(ev);
        mvflip[k] = static_cast<int16_t>(counts[s]);
        xmvwide[base + k] = flips[s];
        xmvraw[base + k] = static_cast<int16_t>(ev);
    }
    nmoves = static_cast<int16_t>(k);
}

}  // namespace kx
