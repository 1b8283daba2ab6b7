#include "engine/bitboard.h"

#include "engine/movelist.h"
#include "eval/values.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/shared.h"

namespace kx {

bool bbfast = true;
bool bbon = false;
uint64_t bbwhite, bbblack, bbopen, bblist;
uint8_t bbrank[64];
uint8_t bbposbit[65];
bool bbsorted;
uint64_t bbsave[kPlyTables][2];
uint64_t bblegal[kPlyTables];
uint64_t xmvmask[kListSize];
int16_t xmvraw[kListSize];

namespace {

// The squares from s outward in each direction, s itself left out; the
// first four directions run toward higher bits, the last four toward lower.
struct Rays {
    uint64_t r[64][8];
    constexpr Rays() : r{} {
        const int dx[8] = {1, 0, 1, -1, -1, 0, -1, 1};
        const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        for (int s = 0; s < 64; ++s)
            for (int d = 0; d < 8; ++d) {
                int x = s % 8 + dx[d], y = s / 8 + dy[d];
                uint64_t m = 0;
                while (x >= 0 && x < 8 && y >= 0 && y < 8) {
                    m |= 1ull << (y * 8 + x);
                    x += dx[d];
                    y += dy[d];
                }
                r[s][d] = m;
            }
    }
};
constexpr Rays kRays;

int16_t bbval[64];         // poseval of each square
int16_t bbpre[64][8][8];   // sum of poseval over the first k squares of each ray

inline int ctz(uint64_t x) { return __builtin_ctzll(x); }

// Squares where own captures: one line per direction, grown six steps
// through opponent pieces (the interior columns only where a line runs
// sideways, so that nothing wraps into the next row).
// md[d]: the squares that capture along the ray direction d of kRays.
inline uint64_t legalmask(uint64_t own, uint64_t opp, uint64_t* md) {
    const uint64_t side = opp & 0x7E7E7E7E7E7E7E7Eull;
    uint64_t moves = 0, t;
#define KX_DIR(shift, mask, d)                      \
    t = mask & shift(own);                          \
    t |= mask & shift(t);                           \
    t |= mask & shift(t);                           \
    t |= mask & shift(t);                           \
    t |= mask & shift(t);                           \
    t |= mask & shift(t);                           \
    md[d] = shift(t);                               \
    moves |= md[d];
#define KX_L1(b) ((b) << 1)
#define KX_R1(b) ((b) >> 1)
#define KX_L8(b) ((b) << 8)
#define KX_R8(b) ((b) >> 8)
#define KX_L7(b) ((b) << 7)
#define KX_R7(b) ((b) >> 7)
#define KX_L9(b) ((b) << 9)
#define KX_R9(b) ((b) >> 9)
    // a line grown eastward from own captures westward from its end, and so on
    KX_DIR(KX_L1, side, 4)
    KX_DIR(KX_R1, side, 0)
    KX_DIR(KX_L8, opp, 5)
    KX_DIR(KX_R8, opp, 1)
    KX_DIR(KX_L7, side, 7)
    KX_DIR(KX_R7, side, 3)
    KX_DIR(KX_L9, side, 6)
    KX_DIR(KX_R9, side, 2)
#undef KX_DIR
#undef KX_L1
#undef KX_R1
#undef KX_L8
#undef KX_R8
#undef KX_L7
#undef KX_R7
#undef KX_L9
#undef KX_R9
    return moves;
}

}  // namespace

// The pieces that a move of own on bit s turns: in each direction, the
// opponent pieces up to the first square that is not one, when that square
// holds own.
uint64_t bbflips(int s, uint64_t own, uint64_t opp) {
    const uint64_t* r = kRays.r[s];
    uint64_t f = 0;
    for (int d = 0; d < 4; ++d) {
        const uint64_t b = r[d] & ~opp;
        const uint64_t x = b & (0 - b);
        f |= (x - 1) & r[d] & (0 - static_cast<uint64_t>((x & own) != 0));
    }
    for (int d = 4; d < 8; ++d) {
        // bit 0 stands in for a line without an end; it is no own piece of
        // the line then
        const uint64_t b = (r[d] & ~opp) | 1;
        const uint64_t x = 1ull << (63 - __builtin_clzll(b));
        f |= r[d] & ~(2 * x - 1) & (0 - static_cast<uint64_t>((x & own & r[d]) != 0));
    }
    return f;
}

bool bbenter() {
    const int bx = boardx, by = boardy, bm = bmult;
    if (bx > 8 || by > 8 || bx < 1 || by < 1 || bm != bx + 2 || nsqrs > 64 || nsqrs < 0) return false;
    // The ring must hold the border code all round: the bitboards end every
    // line at the board's edge.
    for (int x = 0; x <= bx + 1; ++x)
        if (board[x] != -4 || board[(by + 1) * bm + x] != -4) return false;
    for (int y = 1; y <= by; ++y)
        if (board[y * bm] != -4 || board[y * bm + bx + 1] != -4) return false;
    uint64_t w = 0, b = 0, open = 0;
    for (int y = 1; y <= by; ++y)
        for (int x = 1; x <= bx; ++x) {
            const int16_t c = board[y * bm + x];
            const uint64_t m = 1ull << ((y - 1) * 8 + x - 1);
            if (c == 1) w |= m;
            else if (c == 2) b |= m;
            else if (c == 0) open |= m;
        }
    // The list: distinct squares of the board, each with its own column and row.
    uint64_t list = 0;
    for (int i = 1; i <= nsqrs; ++i) {
        const int x = sqrx[i], y = sqry[i];
        if (x < 1 || x > bx || y < 1 || y > by || sqrpos[i] != y * bm + x) return false;
        const int s = (y - 1) * 8 + x - 1;
        if (list >> s & 1) return false;
        list |= 1ull << s;
    }
    for (int s = 0; s < 64; ++s) bbrank[s] = 0;
    for (int i = 1; i <= nsqrs; ++i) {
        const int s = (sqry[i] - 1) * 8 + sqrx[i] - 1;
        bbrank[s] = static_cast<uint8_t>(i);
        bbposbit[i] = static_cast<uint8_t>(s);
    }
    for (int s = 0; s < 64; ++s) {
        const int x = s % 8 + 1, y = s / 8 + 1;
        bbval[s] = x <= bx && y <= by ? poseval[y * bm + x] : 0;
    }
    for (int s = 0; s < 64; ++s)
        for (int d = 0; d < 8; ++d) {
            int sum = 0, k = 0;
            bbpre[s][d][0] = 0;
            for (uint64_t m = kRays.r[s][d]; m && k < 7;) {
                // the ray's squares nearest s first
                const int j = d < 4 ? ctz(m) : 63 - __builtin_clzll(m);
                m &= ~(1ull << j);
                sum += bbval[j];
                bbpre[s][d][++k] = static_cast<int16_t>(sum);
            }
            while (k < 7) bbpre[s][d][++k] = static_cast<int16_t>(sum);
        }
    bbsorted = true;
    for (int i = 2; i <= nsqrs; ++i)
        if (bbposbit[i] < bbposbit[i - 1]) bbsorted = false;
    bbwhite = w;
    bbblack = b;
    bbopen = open;
    bblist = list;
    bbon = true;
    return true;
}

void bbleave() { bbon = false; }

// genmoves on the bitboards: every legal move with its flip mask and score,
// in square-list order.
void bbgenmoves() {
    nmoves = 0;
    execmove = 0;
    const int16_t cc = ccolor;
    const uint64_t own = cc == 1 ? bbwhite : bbblack;
    const uint64_t opp = cc == 1 ? bbblack : bbwhite;
    uint64_t md[8];
    const uint64_t empty = bbopen & ~(own | opp) & bblist;
    uint64_t legal = legalmask(own, opp, md) & empty;
    bblegal[cply] = legal;
    // The flips of each move, their number and their table values, gathered
    // direction by direction over the moves that capture in that direction.
    uint64_t flips[64];
    int sums[64], counts[64];
    uint64_t ranks = 0;   // bit r - 1 for list position r
    const bool sorted = bbsorted;   // then the bits themselves are in list order
    for (uint64_t m = legal; m; m &= m - 1) {
        const int s = ctz(m);
        flips[s] = 0;
        sums[s] = 0;
        counts[s] = 0;
        if (!sorted) ranks |= 1ull << (bbrank[s] - 1);
    }
    // steps from s to the own piece j that closes the line: along a row the
    // columns differ by it, along the other lines the rows
    for (int d = 0; d < 4; ++d)
        for (uint64_t m = md[d] & empty; m; m &= m - 1) {
            const int s = ctz(m);
            const uint64_t r = kRays.r[s][d];
            const uint64_t b = r & ~opp;
            const int j = ctz(b);
            const int n = (d == 0 ? (j & 7) - (s & 7) : (j >> 3) - (s >> 3)) - 1;
            flips[s] |= ((b & (0 - b)) - 1) & r;
            sums[s] += bbpre[s][d][n];
            counts[s] += n;
        }
    for (int d = 4; d < 8; ++d)
        for (uint64_t m = md[d] & empty; m; m &= m - 1) {
            const int s = ctz(m);
            const uint64_t r = kRays.r[s][d];
            const int j = 63 - __builtin_clzll(r & ~opp);
            const int n = (d == 4 ? (s & 7) - (j & 7) : (s >> 3) - (j >> 3)) - 1;
            flips[s] |= r & ~((2ull << j) - 1);
            sums[s] += bbpre[s][d][n];
            counts[s] += n;
        }
    const int base = static_cast<int>(mvx - xmvx);
    int k = 0;
    for (uint64_t order = sorted ? legal : ranks; order; order &= order - 1) {
        const int b = ctz(order);
        const int s = sorted ? b : bbposbit[b + 1];
        const uint64_t f = flips[s];
        int ev = bbval[s] + 2 * sums[s];
        if (cc == 2) ev = -ev;
        ++k;
        mvx[k] = static_cast<int16_t>((s & 7) + 1);
        mvy[k] = static_cast<int16_t>((s >> 3) + 1);
        mveval[k] = static_cast<int16_t>(ev);
        mvflip[k] = static_cast<int16_t>(counts[s]);
        xmvmask[base + k] = f;
        xmvraw[base + k] = static_cast<int16_t>(ev);
    }
    nmoves = static_cast<int16_t>(k);
}

}  // namespace kx
