#include "engine/linebits.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "engine/movelist.h"
#include "engine/ones.h"
#include "eval/values.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/shared.h"

namespace kx {

uint32_t lbocc[kLines];
alignas(16) uint32_t lbwhite[kLines];
// four words of the 16-aligned rows above, copied or cleared at once
using Quad = uint32_t __attribute__((vector_size(16), may_alias));
uint32_t lbopen[20];
alignas(16) uint32_t lblegal[kPlyTables][24];
uint64_t LineBoard::dirs[kListSize];
int16_t LineBoard::raw[kListSize];

namespace {

int nsize;                    // boardx while the search runs
int nlines;                   // 6 * nsize - 2
int lbrankwords;              // words of 64 list positions that the square list fills
uint32_t lblist[21];          // per row, bit x: squares of the square list
uint16_t lbrank[441];         // list position less one of square (x, y) at y * 21 + x
int16_t lbval[441];           // poseval of (x, y) at y * 21 + x
// per list position: the square as the ring keeps it (x | y << 5), its
// index y * 21 + x from bit 10, and from bit 32 x | y << 8 as a Leaf holds it
uint64_t lbpack[kSquareList + 1];
inline uint64_t packof(int x, int y) {
    return static_cast<uint64_t>(x | y << 5 | (y * 21 + x) << 10) | static_cast<uint64_t>(x | y << 8) << 32;
}
uint32_t lbrows;              // bit y: row y holds a piece
// per line, the table values of its squares before position m (rows of
// 32, so that a line's row is found by a shift)
int16_t lbpre[kLines][32];

// Where a square's lines are: its row y - 1, its column colbase + x, its
// diagonal diagbase + x - y, its anti-diagonal antibase + x + y.
int colbase, diagbase, antibase;
inline int rowof(int, int y) { return y - 1; }
inline int colof(int x, int) { return colbase + x; }
inline int diagof(int x, int y) { return diagbase + x - y; }
inline int antiof(int x, int y) { return antibase + x + y; }

// The key of a position: 128 bits, so that no two positions of a search
// share one. Each square (index y * 21 + x) has a key for a piece on it and
// one for the piece being white; the side to move black has its own.
struct Key {
    uint64_t a, b;
    constexpr Key& operator^=(const Key& k) {
        a ^= k.a;
        b ^= k.b;
        return *this;
    }
};
struct Keys {
    Key piece[441], white[441], black;
    constexpr Keys() : piece{}, white{}, black{} {
        uint64_t s = 0x243F6A8885A308D3ull;
        auto next = [&s] {   // splitmix64
            uint64_t z = (s += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        };
        for (int i = 0; i < 441; ++i) {
            piece[i] = {next(), next()};
            white[i] = {next(), next()};
        }
        black = {next(), next()};
    }
};
constexpr Keys lbkeys;
Key lbkey;   // the key of the position the line words hold

// The pieces of the side to move and of the other side on a line: white
// is its own word, black the occupied squares that are not white.
struct Sides {
    uint32_t black;   // all ones when black is to move
    uint32_t own(int l) const { return lbwhite[l] ^ (lbocc[l] & black); }
    uint32_t opp(int l) const { return own(l) ^ lbocc[l]; }
};
inline Sides sides(int c) { return {c == 1 ? 0u : ~0u}; }

// One line through the square at position i: the opponent pieces from i
// toward higher positions up to the first square that is not one, when
// that square holds own; their number (0 when nothing is captured) and
// their table values in sum.
[[gnu::always_inline]] inline int up(uint32_t own, uint32_t opp, int i, const int16_t* pre, int& sum) {
    const uint32_t b = ~opp & (~0u << (i + 1));
    const int j = __builtin_ctz(b);
    const int cap = 0 - static_cast<int>(own >> j & 1);
    sum += (pre[j] - pre[i + 1]) & cap;
    return (j - i - 1) & cap;
}

// The same toward lower positions; bit 0 ends every line and is never own.
[[gnu::always_inline]] inline int down(uint32_t own, uint32_t opp, int i, const int16_t* pre, int& sum) {
    const uint32_t b = (~opp & ((1u << i) - 1)) | 1u;
    const int j = 31 - __builtin_clz(b);
    const int cap = 0 - static_cast<int>(own >> j & 1);
    sum += (pre[i] - pre[j + 1]) & cap;
    return (i - j - 1) & cap;
}

// The number of pieces c captures at (x, y) and their table values in sum.
[[gnu::always_inline]] inline int count(int x, int y, int c, int& sum) {
    const Sides t = sides(c);
    const int r = rowof(x, y), cl = colof(x, y), d = diagof(x, y), a = antiof(x, y);
    int s = 0;
    const int n = up(t.own(r), t.opp(r), x, lbpre[r], s) + down(t.own(r), t.opp(r), x, lbpre[r], s) +
                  up(t.own(cl), t.opp(cl), y, lbpre[cl], s) + down(t.own(cl), t.opp(cl), y, lbpre[cl], s) +
                  up(t.own(d), t.opp(d), y, lbpre[d], s) + down(t.own(d), t.opp(d), y, lbpre[d], s) +
                  up(t.own(a), t.opp(a), y, lbpre[a], s) + down(t.own(a), t.opp(a), y, lbpre[a], s);
    sum = s;
    return n;
}

// The capture count at (x, y) and the counts by direction, five bits each
// in the order E, W, S, N, SE, NW, SW, NE. The results stay in registers
// until the end: a store through a pointer would have every line word read
// again after it.
inline int scandirs(int x, int y, int c, uint64_t& dirs) {
    const Sides t = sides(c);
    const int r = rowof(x, y), cl = colof(x, y), d = diagof(x, y), a = antiof(x, y);
    const uint32_t orow = t.own(r), prow = t.opp(r), ocol = t.own(cl), pcol = t.opp(cl);
    const uint32_t odia = t.own(d), pdia = t.opp(d), oant = t.own(a), pant = t.opp(a);
    int s = 0;
    const int k0 = up(orow, prow, x, lbpre[r], s), k1 = down(orow, prow, x, lbpre[r], s);
    const int k2 = up(ocol, pcol, y, lbpre[cl], s), k3 = down(ocol, pcol, y, lbpre[cl], s);
    const int k4 = up(odia, pdia, y, lbpre[d], s), k5 = down(odia, pdia, y, lbpre[d], s);
    const int k6 = up(oant, pant, y, lbpre[a], s), k7 = down(oant, pant, y, lbpre[a], s);
    dirs = static_cast<uint64_t>(k0) | static_cast<uint64_t>(k1) << 5 | static_cast<uint64_t>(k2) << 10 |
           static_cast<uint64_t>(k3) << 15 | static_cast<uint64_t>(k4) << 20 | static_cast<uint64_t>(k5) << 25 |
           static_cast<uint64_t>(k6) << 30 | static_cast<uint64_t>(k7) << 35;
    return k0 + k1 + k2 + k3 + k4 + k5 + k6 + k7;
}

}  // namespace

int lbtest(int x, int y, int c, int& sum) {
    lbsettle();
    return count(x, y, c, sum);
}

namespace {

// The last move made at each ply, which is all a restore has to take back,
// and the key of the position before it.
struct LbMove {
    bool made;
    int8_t x, y, c;
    uint64_t dirs;
    Key key;
};
LbMove lbmoves[kPlyTables];

// A square's four lines (index y * 21 + x): the words of its row, column,
// diagonal and anti-diagonal, a byte each from the lowest.
uint32_t lbsquare[441];

// The k pieces from square s = (x, y) outward in direction (DX, DY) turned,
// given the lines of s and its bits bx = 1 << x, by = 1 << y: the run's own
// line in one word, the three lines across it a word for each piece, each
// the last one's neighbour in its kind; with Keyed, the position's key
// follows.
template <int DX, int DY, bool Keyed>
[[gnu::always_inline]] inline void turnrun(uint32_t lines, uint32_t bx, uint32_t by, int s, int k) {
    uint32_t* const w = lbwhite;
    const uint32_t run = (1u << k) - 1;
    // the run's own line, from the bit next to s
    if constexpr (DY == 0) w[lines & 255] ^= DX > 0 ? run * (bx << 1) : run * (bx >> k);
    else if constexpr (DX == 0) w[lines >> 8 & 255] ^= DY > 0 ? run * (by << 1) : run * (by >> k);
    else if constexpr (DX == DY) w[lines >> 16 & 255] ^= DY > 0 ? run * (by << 1) : run * (by >> k);
    else w[lines >> 24] ^= DY > 0 ? run * (by << 1) : run * (by >> k);
    uint32_t *row = w + (lines & 255), *col = w + (lines >> 8 & 255), *diag = w + (lines >> 16 & 255),
             *anti = w + (lines >> 24);
    const Key* key = lbkeys.white + s;
    // a loop over the run's bits: short runs, no set-up for long ones
    for (uint32_t left = run; left; left >>= 1) {
        bx = DX > 0 ? bx << 1 : DX < 0 ? bx >> 1 : bx;
        by = DY > 0 ? by << 1 : DY < 0 ? by >> 1 : by;
        if constexpr (DY != 0) *(row += DY) ^= bx;
        if constexpr (DX != 0) *(col += DX) ^= by;
        if constexpr (DX != DY) *(diag += DX - DY) ^= by;
        if constexpr (DX != -DY) *(anti += DX + DY) ^= by;
        key += DY * 21 + DX;
        if constexpr (Keyed) lbkey ^= *key;
    }
}

// The runs of a move (most capture in one or two directions): made and
// taken back alike.
template <bool Keyed> inline void runs(int x, int y, uint64_t dirs) {
    const int s = y * 21 + x;
    const uint32_t lines = lbsquare[s], bx = 1u << x, by = 1u << y;
    int k;
    if ((k = static_cast<int>(dirs & 31))) turnrun<1, 0, Keyed>(lines, bx, by, s, k);
    if ((k = static_cast<int>(dirs >> 5 & 31))) turnrun<-1, 0, Keyed>(lines, bx, by, s, k);
    if ((k = static_cast<int>(dirs >> 10 & 31))) turnrun<0, 1, Keyed>(lines, bx, by, s, k);
    if ((k = static_cast<int>(dirs >> 15 & 31))) turnrun<0, -1, Keyed>(lines, bx, by, s, k);
    if ((k = static_cast<int>(dirs >> 20 & 31))) turnrun<1, 1, Keyed>(lines, bx, by, s, k);
    if ((k = static_cast<int>(dirs >> 25 & 31))) turnrun<-1, -1, Keyed>(lines, bx, by, s, k);
    if ((k = static_cast<int>(dirs >> 30 & 31))) turnrun<-1, 1, Keyed>(lines, bx, by, s, k);
    if ((k = static_cast<int>(dirs >> 35 & 31))) turnrun<1, -1, Keyed>(lines, bx, by, s, k);
}

// A piece of colour c put on the empty square (x, y) in all four of its
// lines, or taken off again: the same change both ways.
inline void placesquare(int x, int y, int c) {
    const int r = y - 1, cl = colbase + x, d = diagbase + x - y, a = antibase + x + y;
    const uint32_t bx = 1u << x, by = 1u << y;
    lbocc[r] ^= bx;
    lbrows = (lbrows & ~by) | static_cast<uint32_t>(lbocc[r] != 0) << y;
    lbocc[cl] ^= by;
    lbocc[d] ^= by;
    lbocc[a] ^= by;
    if (c == 1) {
        lbwhite[r] ^= bx;
        lbwhite[cl] ^= by;
        lbwhite[d] ^= by;
        lbwhite[a] ^= by;
    }
}

// The key's share of a piece of colour c on (x, y).
inline Key piecekey(int x, int y, int c) {
    Key k = lbkeys.piece[y * 21 + x];
    if (c == 1) k ^= lbkeys.white[y * 21 + x];
    return k;
}

}  // namespace

int lbpending = -1;

void lbdefer(int x, int y, int c, uint64_t dirs, int p) {
    lbsettle();
    lbmoves[p] = {true, static_cast<int8_t>(x), static_cast<int8_t>(y), static_cast<int8_t>(c), dirs, lbkey};
    lbpending = p;
}

// The white words as they were before the move made at each ply: on the
// boards up to 15 x 15 the restore copies them back, which costs less than
// turning the runs again (on the larger ones, with more words and longer
// runs to turn, it does not pay).
constexpr int kQuads = (kLines + 3) / 4;
alignas(16) uint32_t lbwhitewas[kPlyTables][kQuads * 4];
int nquads;   // quads of the white words in use, 0 where the restore turns the runs

void lbmakepending() {
    const LbMove& m = lbmoves[lbpending];
    {
        const Quad* from = reinterpret_cast<const Quad*>(lbwhite);
        Quad* to = reinterpret_cast<Quad*>(lbwhitewas[lbpending]);
        for (int i = 0; i < nquads; ++i) to[i] = from[i];
    }
    lbpending = -1;
    runs<true>(m.x, m.y, m.dirs);
    placesquare(m.x, m.y, m.c);
    lbkey ^= piecekey(m.x, m.y, m.c);
}

void lbplayrun(int x, int y, int c, uint64_t dirs, int p) {
    lbdefer(x, y, c, dirs, p);
    lbmakepending();
}

int lbtestdirs(int x, int y, int c, uint64_t& dirs) {
    lbsettle();
    return scandirs(x, y, c, dirs);
}

// A node's position is the one it was entered with until it makes a move:
// the restore takes that move back (the captured pieces to the other colour,
// the square emptied), which costs less than copying every line.
void lbsavenode(int p) {
    lbsettle();
    lbmoves[p].made = false;
}

void lbrestorenode(int p) {
    LbMove& m = lbmoves[p];
    if (!m.made) return;
    if (lbpending == p) {
        // never made: nothing to take back
        lbpending = -1;
        m.made = false;
        return;
    }
    if (lbpending >= 0 || nquads == 0) {
        // a deeper move not yet made (made first), or a larger board
        lbsettle();
        runs<false>(m.x, m.y, m.dirs);
        placesquare(m.x, m.y, m.c);
    } else {
        const Quad* from = reinterpret_cast<const Quad*>(lbwhitewas[p]);
        Quad* to = reinterpret_cast<Quad*>(lbwhite);
        for (int i = 0; i < nquads; ++i) to[i] = from[i];
        placesquare(m.x, m.y, 0);   // the white words hold the square as it was
    }
    lbkey = m.key;
    m.made = false;
}

namespace {

// The lists made on the line words, by the key of the position and the side
// to move: the search meets the same positions again and again (the shallow
// pre-search and the full search of a node go down the same lines, and a
// line of forced moves and passes is searched anew at every budget), and a
// list found here is only put in the list's order. A list is a run of moves
// in a ring of them, good until the ring has gone round past it; the lists
// of an earlier search (another table of values) are never taken.
constexpr int kKeptBits = 13;
constexpr uint64_t kRing = uint64_t{1} << 16;
struct Kept {
    Key key;
    uint64_t at;    // where its moves begin in the ring, counted from the first move ever kept
    uint32_t gen;   // the search it was made in
    uint32_t n;     // its number of moves
};
Kept lbkept[1 << kKeptBits];
// a move: column, row (five bits each), the count (eight) and from bit 24
// the counts by direction; its score
uint64_t lbring[kRing];
int16_t lbringev[kRing];
uint64_t lbringat;   // moves ever kept
uint32_t lbgen;      // searches begun on the line words

}  // namespace

bool lbenter() {
    const int n = boardx, bm = bmult;
    if (n <= 8 || n > 19 || boardy != n || bm != n + 2 || nsqrs > 361 || nsqrs < 0) return false;
    for (int x = 0; x <= n + 1; ++x)
        if (board[x] != -4 || board[(n + 1) * bm + x] != -4) return false;
    for (int y = 1; y <= n; ++y)
        if (board[y * bm] != -4 || board[y * bm + n + 1] != -4) return false;
    std::memset(lblist, 0, sizeof lblist);
    for (int i = 1; i <= nsqrs; ++i) {
        const int x = sqrx[i], y = sqry[i];
        if (x < 1 || x > n || y < 1 || y > n || sqrpos[i] != y * bm + x) return false;
        if (lblist[y] >> x & 1) return false;
        lblist[y] |= 1u << x;
    }
    nsize = n;
    nlines = 6 * n - 2;
    nquads = n <= 15 ? (nlines + 3) / 4 : 0;
    lbrankwords = (nsqrs + 63) / 64;
    lbpending = -1;
    colbase = n - 1;
    diagbase = 3 * n - 1;
    antibase = 4 * n - 3;
    ++lbgen;
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            lbsquare[y * 21 + x] = static_cast<uint32_t>(rowof(x, y) | colof(x, y) << 8 | diagof(x, y) << 16 |
                                                         antiof(x, y) << 24);
    std::memset(lbocc, 0, sizeof lbocc);
    lbrows = 0;
    std::memset(lbwhite, 0, sizeof lbwhite);
    std::memset(lbopen, 0, sizeof lbopen);
    std::memset(lbval, 0, sizeof lbval);
    lbkey = {0, 0};
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            const int16_t c = board[y * bm + x];
            if (c == 1 || c == 2) {
                placesquare(x, y, c);
                lbkey ^= piecekey(x, y, c);
            } else if (c == 0 && (lblist[y] >> x & 1)) {
                lbopen[y] |= 1u << x;
            }
            lbval[y * 21 + x] = poseval[y * bm + x];
        }
    for (int i = 1; i <= nsqrs; ++i) {
        lbrank[sqry[i] * 21 + sqrx[i]] = static_cast<uint16_t>(i - 1);
        lbpack[i] = packof(sqrx[i], sqry[i]);
    }
    // Prefix sums of the table along every line, by the position the line
    // counts (x along a row, y along the others).
    std::memset(lbpre, 0, sizeof lbpre);
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            const int v = lbval[y * 21 + x];
            lbpre[rowof(x, y)][x + 1] = static_cast<int16_t>(v);
            lbpre[colof(x, y)][y + 1] = static_cast<int16_t>(v);
            lbpre[diagof(x, y)][y + 1] = static_cast<int16_t>(v);
            lbpre[antiof(x, y)][y + 1] = static_cast<int16_t>(v);
        }
    for (int l = 0; l < nlines; ++l)
        for (int m = 1; m < 22; ++m) lbpre[l][m] = static_cast<int16_t>(lbpre[l][m] + lbpre[l][m - 1]);
    return true;
}

void lbswapped(int a, int b) {
    lbsettle();
    lbrank[sqry[a] * 21 + sqrx[a]] = static_cast<uint16_t>(a - 1);
    lbrank[sqry[b] * 21 + sqrx[b]] = static_cast<uint16_t>(b - 1);
    lbpack[a] = packof(sqrx[a], sqry[a]);
    lbpack[b] = packof(sqrx[b], sqry[b]);
}

namespace {

// Own pieces grown through opponent pieces along a row, toward lower bits:
// own, and every opponent piece from which a run of them eastward ends at
// an own piece. Rows of up to 17 squares hold runs of 15 at most, which
// the first four steps reach through.
template <bool Long> inline uint32_t fillwest(uint32_t g, uint32_t p) {
    g |= p & (g >> 1);
    p &= p >> 1;
    g |= p & (g >> 2);
    p &= p >> 2;
    g |= p & (g >> 4);
    p &= p >> 4;
    if constexpr (!Long) return g | (p & (g >> 8));
    g |= p & (g >> 8);
    p &= p >> 8;
    return g | (p & (g >> 16));
}

// The length and table sum of a run that is known to capture: the
// opponent pieces from position i of a line toward higher positions (up)
// or lower ones (down), given the line's opponent pieces.
[[gnu::always_inline]] inline unsigned runup(uint32_t opp, unsigned i, const int16_t* pre, int& sum) {
    const unsigned j = static_cast<unsigned>(__builtin_ctz(~opp & (~0u << (i + 1))));
    sum += pre[j] - pre[i + 1];
    return j - i - 1;
}
[[gnu::always_inline]] inline unsigned rundown(uint32_t opp, unsigned i, const int16_t* pre, int& sum) {
    const unsigned j = 31u ^ static_cast<unsigned>(__builtin_clz((~opp & ((1u << i) - 1)) | 1u));
    sum += pre[i] - pre[j + 1];
    return i - j - 1;
}

// What genmoves finds of each move, by square y * 21 + x: the score (or,
// while the list is made, the table values of the pieces turned), and the
// move as the ring keeps it (below), which a capture of k pieces in
// direction d adds k times kAdds[d] to (the square is added when the list
// is written, which leaves both tables at zero for the next list); and the
// moves' list positions, bit r - 1 for r.
struct Found {
    int value[441];
    uint64_t move[441];
    uint64_t ranks[6];
};
constexpr uint64_t kAdds[8] = {(1u << 10) + (uint64_t{1} << 24), (1u << 10) + (uint64_t{1} << 29),
                               (1u << 10) + (uint64_t{1} << 34), (1u << 10) + (uint64_t{1} << 39),
                               (1u << 10) + (uint64_t{1} << 44), (1u << 10) + (uint64_t{1} << 49),
                               (1u << 10) + (uint64_t{1} << 54), (1u << 10) + (uint64_t{1} << 59)};

// The list of n moves at the node's cursors from what was found, in list
// order, or with Leaves only what a loop over leaf children reads, in e;
// with Fresh, the values are the table sums and the list is kept.
template <bool Fresh, bool Leaves> [[gnu::always_inline]] inline void putlist(Found& f, int cc, int n, Leaf* e) {
    const int base = static_cast<int>(mvx - xmvx);
    uint64_t at = 0;
    if constexpr (Fresh) {
        // a run of the ring never wraps
        at = lbringat;
        if ((at & (kRing - 1)) + n > kRing) at = (at | (kRing - 1)) + 1;
        lbringat = at + n;
        Kept& kp = lbkept[lbkey.a & ((1 << kKeptBits) - 1)];
        kp.key = lbkey;
        kp.at = at;
        kp.gen = lbgen;
        kp.n = static_cast<uint32_t>(n);
    }
    int k = 0;
    for (int w = 0; w < lbrankwords; ++w) {
        for (uint64_t m = f.ranks[w]; m; m &= m - 1) {
            const uint64_t q = lbpack[w * 64 + __builtin_ctzll(m) + 1];
            const int s = static_cast<int>(q >> 10 & 1023);
            int ev = f.value[s];
            const uint64_t u = f.move[s] | (q & 1023);
            // left at zero for the next list
            f.value[s] = 0;
            f.move[s] = 0;
            const int count = static_cast<int>(u >> 10 & 255);
            if constexpr (Fresh) {
                ev = lbval[s] + 2 * ev;
                if (cc == 2) ev = -ev;
                const uint64_t i = (at + k) & (kRing - 1);
                lbring[i] = u;
                lbringev[i] = static_cast<int16_t>(ev);
            }
            ++k;
            const int x = static_cast<int>(q & 31), y = static_cast<int>(q >> 5 & 31);
            if constexpr (Leaves) {
                if constexpr (std::endian::native == std::endian::little) {
                    // the entry in one store: key and raw, then x, y and flips
                    static_assert(sizeof(Leaf) == 8 && offsetof(Leaf, x) == 4 && offsetof(Leaf, y) == 5 &&
                                  offsetof(Leaf, flips) == 6);
                    const uint64_t word = static_cast<uint64_t>(static_cast<uint16_t>(ev)) * 0x10001u |
                                          (q & 0xFFFF00000000u) | static_cast<uint64_t>(count) << 48;
                    std::memcpy(&e[k], &word, sizeof word);
                } else {
                    e[k] = {static_cast<int16_t>(ev), static_cast<int16_t>(ev), static_cast<uint8_t>(x),
                            static_cast<uint8_t>(y), static_cast<uint8_t>(count), 0};
                }
            } else {
                mvx[k] = static_cast<int16_t>(x);
                mvy[k] = static_cast<int16_t>(y);
                mveval[k] = static_cast<int16_t>(ev);
                mvflip[k] = static_cast<int16_t>(count);
                LineBoard::dirs[base + k] = u >> 24;
                LineBoard::raw[base + k] = static_cast<int16_t>(ev);
            }
        }
    }
    nmoves = static_cast<int16_t>(k);
}

// What lbprepare found for the node's list to be written: the moves, and
// whether they came from a kept list (else they are new and to be kept).
Found lbfound;
bool lbfromkept;
int lbfoundn;

}  // namespace

// genmoves on the line words: a list kept for the position, or the squares
// that capture, found for whole rows at once (along a row by a fill, across
// rows by one pass upward and one downward), then taken in square-list
// order (by lbemitlist or lbemitleaves).
int lbprepare() {
    lbsettle();
    nmoves = 0;
    execmove = 0;
    const int16_t cc = ccolor;
    Found& f = lbfound;
    f.ranks[0] = f.ranks[1] = f.ranks[2] = f.ranks[3] = f.ranks[4] = f.ranks[5] = 0;
    if (cc == 2) lbkey ^= lbkeys.black;
    const Kept& e = lbkept[lbkey.a & ((1 << kKeptBits) - 1)];
    const bool kept = e.key.a == lbkey.a && e.key.b == lbkey.b && e.gen == lbgen && lbringat - e.at <= kRing;
    uint32_t* const legalrows = lblegal[cply];
    {
        // cleared by whole words: a memset of this size is a slow string store
        Quad* const q = reinterpret_cast<Quad*>(legalrows);
        const Quad z = {0, 0, 0, 0};
        q[0] = z;
        q[1] = z;
        q[2] = z;
        q[3] = z;
        q[4] = z;
        q[5] = z;
    }
    if (kept) {
        for (uint32_t j = 0; j < e.n; ++j) {
            const uint64_t i = (e.at + j) & (kRing - 1), u = lbring[i];
            const int x = static_cast<int>(u & 31), y = static_cast<int>(u >> 5 & 31);
            f.value[y * 21 + x] = lbringev[i];
            f.move[y * 21 + x] = u;
            legalrows[y] |= 1u << x;
            const unsigned r = lbrank[y * 21 + x];
            f.ranks[r >> 6] |= 1ull << (r & 63);
        }
        if (cc == 2) lbkey ^= lbkeys.black;
        lbfromkept = true;
        lbfoundn = static_cast<int>(e.n);
        return lbfoundn;
    }
    const int n = nsize;
    // Moves lie only in the rows from the one before the first row that
    // holds a piece to the one after the last: the passes below skip the
    // others, which on the smaller boards are a fifth of them.
    const uint32_t held = lbrows;
    const int lo = held ? std::max(1, __builtin_ctz(held) - 1) : 1;
    const int hi = held ? std::min(n, 32 - __builtin_clz(held)) : 0;
    // the white words are the opponent's where the side to move is black
    const uint32_t blk = cc == 1 ? 0u : ~0u, wht = ~blk;
    // t[y][d]: the squares of row y that capture in direction d (E, W, S, N,
    // SE, NW, SW, NE); own and opp: the pieces of each side by row
    uint32_t t[21][8], legal[21], own[21], opp[21];
    // Along each row: a loop the compiler does four rows at a time.
    auto alongrows = [&]<bool Long>() __attribute__((always_inline)) {
        for (int y = lo; y <= hi; ++y) {
            const uint32_t occ = lbocc[y - 1], o = lbwhite[y - 1] ^ (occ & blk), p = o ^ occ;
            const uint32_t em = lbopen[y] & ~occ;
            own[y] = o;
            opp[y] = p;
            legal[y] = em;
            t[y][0] = em & ((fillwest<Long>(o, p) & p) >> 1);
            // westward: a carry from the opponent piece just above an own
            // piece runs through the opponent pieces to the square after them
            t[y][1] = em & (p + ((o << 1) & p));
        }
    };
    if (n <= 17) alongrows.template operator()<false>();
    else alongrows.template operator()<true>();
    // The runs of opponent pieces that end at an own piece going south,
    // south-east and south-west, each starting one row below the row at
    // hand, found from the last row up; and at once the runs going north,
    // north-east and north-west from the first row down. Two rows' words go
    // in one 64-bit word, the south pass's low and the north pass's high:
    // the pieces lie on bits 1 to 19 of a row, so that a shift by one never
    // carries a bit from one half to the other.
    uint64_t straight = 0, right = 0, left = 0, behind = 0;
    for (int i = 0; i <= hi - lo; ++i) {
        const int ys = hi - i, yn = lo + i;
        const uint64_t em = legal[ys] | static_cast<uint64_t>(legal[yn]) << 32;
        const uint64_t p = opp[ys] | static_cast<uint64_t>(opp[yn]) << 32;
        const uint64_t a = em & straight, b = em & (right >> 1), c = em & (left << 1);
        t[ys][2] = static_cast<uint32_t>(a);
        t[yn][3] = static_cast<uint32_t>(a >> 32);
        t[ys][4] = static_cast<uint32_t>(b);
        t[yn][7] = static_cast<uint32_t>(b >> 32);
        t[ys][6] = static_cast<uint32_t>(c);
        t[yn][5] = static_cast<uint32_t>(c >> 32);
        straight = p & (behind | straight);
        right = p & ((behind | right) >> 1);
        left = p & ((behind | left) << 1);
        behind = own[ys] | static_cast<uint64_t>(own[yn]) << 32;
    }
    // then the rows that hold a move
    uint32_t rows = 0;
    for (int y = lo; y <= hi; ++y) {
        const uint32_t* ty = t[y];
        const uint32_t l = ty[0] | ty[1] | ty[2] | ty[3] | ty[4] | ty[5] | ty[6] | ty[7];
        legal[y] = l;
        legalrows[y] = l;
        rows |= static_cast<uint32_t>(l != 0) << y;
    }
    // Each move's count, table sum and counts by direction, gathered over
    // the directions it captures in.
    const unsigned cb = static_cast<unsigned>(colbase), db = static_cast<unsigned>(diagbase),
                   ab = static_cast<unsigned>(antibase);
    for (; rows; rows &= rows - 1) {
        const unsigned y = static_cast<unsigned>(__builtin_ctz(rows));
        const uint32_t* ty = t[y];
        // line: 0 the row, 1 the column, 2 the diagonal, 3 the anti-diagonal
        auto gather = [&](int d, int line, bool upward) __attribute__((always_inline)) {
            for (uint32_t m = ty[d]; m; m &= m - 1) {
                const unsigned x = static_cast<unsigned>(__builtin_ctz(m));
                const unsigned l = line == 0 ? y - 1 : line == 1 ? cb + x : line == 2 ? db + x - y : ab + x + y;
                const uint32_t p = line == 0 ? opp[y] : lbwhite[l] ^ (lbocc[l] & wht);
                const unsigned i = line == 0 ? x : y;
                int sum = 0;
                const unsigned k = upward ? runup(p, i, lbpre[l], sum) : rundown(p, i, lbpre[l], sum);
                const unsigned sq = y * 21 + x;
                f.value[sq] += sum;
                f.move[sq] += static_cast<uint64_t>(k) * kAdds[d];
                // a move met again in another direction sets its bit again
                const unsigned r = lbrank[sq];
                f.ranks[r >> 6] |= 1ull << (r & 63);
            }
        };
        gather(0, 0, true);
        gather(1, 0, false);
        gather(2, 1, true);
        gather(3, 1, false);
        gather(4, 2, true);
        gather(5, 2, false);
        gather(6, 3, true);
        gather(7, 3, false);
    }
    int found = 0;
    for (int w = 0; w < lbrankwords; ++w) found += ones(f.ranks[w]);
    if (cc == 2) lbkey ^= lbkeys.black;
    lbfromkept = false;
    lbfoundn = found;
    return found;
}

// The list is kept under the key of the position with the side to move.
template <bool Leaves> inline void emit(Leaf* e) {
    const int16_t cc = ccolor;
    if (lbfromkept) {
        putlist<false, Leaves>(lbfound, cc, 0, e);
        return;
    }
    if (cc == 2) lbkey ^= lbkeys.black;
    putlist<true, Leaves>(lbfound, cc, lbfoundn, e);
    if (cc == 2) lbkey ^= lbkeys.black;
}

void lbemitlist() { emit<false>(nullptr); }
void lbemitleaves(Leaf* e) { emit<true>(e); }

}  // namespace kx
