// The search's word boards: a whole board in one word per colour, 64 bits
// for boards up to 8 x 8 and 128 bits for 9 x 9 to 11 x 11. Bit
// (y - 1) * S + x - 1 is square (x, y), S columns a row whatever the board's
// size (8, or 11), so that every shift of a line is a constant. While a
// search runs on them they mirror `board`, and the board itself keeps the
// root position; the move test works on whole lines at once, and a node's
// position is saved and restored as two words.
#pragma once
#include <cstdint>

#include "engine/movelist.h"
#include "engine/ones.h"
#include "engine/search.h"
#include "rules/moves.h"
#include "state/board.h"
#include "state/shared.h"

namespace kx {

__extension__ typedef unsigned __int128 wide;

// Columns a row of each word, and the smallest board it takes.
template <class W> struct BitsLayout;
template <> struct BitsLayout<uint64_t> {
    static constexpr int S = 8, smallest = 1;
};
template <> struct BitsLayout<wide> {
    static constexpr int S = 11, smallest = 9;
};

// The squares from each bit outward in each direction, the bit itself left
// out: E, S, SE, SW toward higher bits, then W, N, NW, NE toward lower.
template <class W, int S> struct BitsRays {
    W r[S * S][8];
    W below[S * S], above[S * S];   // the bits below and above each bit
    W one[S * S];                   // each bit alone
    W near[S * S];                  // the squares next to each bit
    constexpr BitsRays() : r{}, below{}, above{}, one{}, near{} {
        for (int s = 0; s < S * S; ++s) {
            one[s] = static_cast<W>(1) << s;
            below[s] = (static_cast<W>(1) << s) - 1;
            above[s] = ~(below[s] | static_cast<W>(1) << s);
        }
        const int dx[8] = {1, 0, 1, -1, -1, 0, -1, 1};
        const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        for (int s = 0; s < S * S; ++s)
            for (int d = 0; d < 8; ++d) {
                int x = s % S + dx[d], y = s / S + dy[d];
                W m = 0;
                while (x >= 0 && x < S && y >= 0 && y < S) {
                    m |= static_cast<W>(1) << (y * S + x);
                    x += dx[d];
                    y += dy[d];
                }
                r[s][d] = m;
                const int nx = s % S + dx[d], ny = s / S + dy[d];
                if (nx >= 0 && nx < S && ny >= 0 && ny < S) near[s] |= static_cast<W>(1) << (ny * S + nx);
            }
    }
};

// What a line of eight squares turns: for the square at place p, the places
// where an own piece closes the run of opponent pieces that starts next to
// p (one each way, given the opponent's pieces on the line), and the places
// between p and such closing pieces; the column as bits of the 64-bit
// board; and the diagonal masks through each square.
struct LineTables {
    uint8_t outflank[8][256];
    uint8_t flipped[8][256];
    uint8_t flippedcount[8][256];
    uint64_t column[256];
    uint64_t diagonal[64], antidiagonal[64];
    constexpr LineTables() : outflank{}, flipped{}, flippedcount{}, column{}, diagonal{}, antidiagonal{} {
        for (int p = 0; p < 8; ++p)
            for (int v = 0; v < 256; ++v) {
                int o = 0, f = 0;
                int q = p + 1;
                while (q < 8 && (v >> q & 1)) ++q;
                if (q > p + 1 && q < 8) o |= 1 << q;
                q = p - 1;
                while (q >= 0 && (v >> q & 1)) --q;
                if (q < p - 1 && q >= 0) o |= 1 << q;
                outflank[p][v] = static_cast<uint8_t>(o);
                for (int b = 0; b < 8; ++b)
                    if (v >> b & 1)
                        for (int m = (b < p ? b : p) + 1; m < (b < p ? p : b); ++m) f |= 1 << m;
                flipped[p][v] = static_cast<uint8_t>(f);
                int n = 0;
                for (int b = 0; b < 8; ++b) n += f >> b & 1;
                flippedcount[p][v] = static_cast<uint8_t>(n);
            }
        for (int v = 0; v < 256; ++v)
            for (int k = 0; k < 8; ++k)
                if (v >> k & 1) column[v] |= 1ull << (8 * k);
        for (int s = 0; s < 64; ++s)
            for (int t = 0; t < 64; ++t) {
                if (t % 8 - t / 8 == s % 8 - s / 8) diagonal[s] |= 1ull << t;
                if (t % 8 + t / 8 == s % 8 + s / 8) antidiagonal[s] |= 1ull << t;
            }
    }
};

template <class W> struct Bits {
    static constexpr int S = BitsLayout<W>::S;
    static constexpr int N = S * S;   // bits of the layout
    static constexpr BitsRays<W, S> rays{};
    static constexpr LineTables linetables{};

    static inline W white, black;   // board codes 1 and 2
    static inline W open;           // squares empty at the root: with the pieces taken out, the empty squares
    static inline W list;           // squares of the square list, positions 1 to nsqrs
    static inline uint8_t rank[N];      // list position of each bit (0: not in the list)
    static inline uint8_t bit[N + 1];   // bit of the square at each list position
    static inline bool sorted;          // the list holds its squares in the order of their bits
    static inline bool moved;           // bit[] holds the list's order, the square list not yet
    static inline W saved[kPlyTables][2];   // a node's words, as the board stack holds its board
    static inline W legal[kPlyTables];      // the squares of the node's move list
    static inline W capture[8];             // by prepare(): the moves that capture along each ray direction
    // Flip mask and move score of each store entry, beside the four arrays
    // of the move-list store: the score mveval starts from, before the
    // killer bonus and the search values change it.
    static inline W mask[kListSize];
    static inline int16_t raw[kListSize];

    static bool enter();
    static void leave();
    // genmoves in two steps: prepare() finds the node's moves and gives
    // their number, then emitlist() writes the list, or emitleaves() only
    // what a loop over leaf children reads.
    static constexpr bool leafmoves = true;
    static int prepare();
    static void emitlist();
    static void emitleaves(Leaf* e);
    static void genmoves() {
        prepare();
        emitlist();
    }

    static void play(int k) {
        ceval = raw[k];
        put((cypos - 1) * S + cxpos - 1, mask[k], ccolor);
    }
    static void swapentries(int a, int b) {
        const W m = mask[a];
        mask[a] = mask[b];
        mask[b] = m;
        const int16_t r = raw[a];
        raw[a] = raw[b];
        raw[b] = r;
    }
    static bool mayhold(int x, int y) {
        const unsigned cx = static_cast<unsigned>(x - 1), cy = static_cast<unsigned>(y - 1);
        return cx < S && cy < S && (legal[cply] & bitof(static_cast<int>(cy * S + cx))) != 0;
    }
    static void savenode() {
        saved[cply][0] = white;
        saved[cply][1] = black;
    }
    static void restorenode() {
        white = saved[cply][0];
        black = saved[cply][1];
    }
    static bool empty(int i) { return (empties() & bitof(bit[i])) != 0; }
    static int flip(int i, int c) {
        const int s = bit[i];
        const W f = c == 1 ? flips(s, white, black) : flips(s, black, white);
        if (!f) return 0;
        put(s, f, c);
        return count(f);
    }
    static int test(int i, int c) {
        return count(c == 1 ? flips(bit[i], white, black) : flips(bit[i], black, white));
    }
    // During a search only the list of bits changes; leave() writes the
    // square list after it.
    static void exchange(int a, int b) {
        sorted = false;
        moved = true;
        const uint8_t t = bit[a];
        bit[a] = bit[b];
        bit[b] = t;
        rank[bit[a]] = static_cast<uint8_t>(a);
        rank[bit[b]] = static_cast<uint8_t>(b);
    }
    static int column(int i) { return bit[i] % S + 1; }
    static int row(int i) { return bit[i] / S + 1; }
    static int at(int x, int y) {
        const int s = (y - 1) * S + x - 1;
        return (white >> s & 1) ? 1 : (black >> s & 1) ? 2 : 0;
    }

    struct Pos {
        W w, b;
    };
    static const Pos& hold(const Pos& at, int) { return at; }
    static Pos here() { return {white, black}; }
    static int flip(Pos& to, const Pos& from, int i, int c, int) {
        const int s = bit[i];
        // no opponent piece next to it: nothing to turn
        if (!((c == 1 ? from.b : from.w) & rays.near[s])) return 0;
        if constexpr (sizeof(W) == 8) {
            // the count from the lines' tables, beside the word, not after it
            const W own = c == 1 ? from.w : from.b, opp = c == 1 ? from.b : from.w;
            const Closing cl = closing(s, own, opp);
            const LineTables& t = linetables;
            const uint8_t* turned = t.flipped[cl.x];
            const uint8_t* counted = t.flippedcount[cl.x];
            const int n = counted[cl.row] + t.flippedcount[cl.y][cl.col] + counted[cl.diag] + counted[cl.anti];
            if (!n) return 0;
            const W f = unpack(s, turned[cl.row], t.flipped[cl.y][cl.col], turned[cl.diag], turned[cl.anti]);
            const W m = f | bitof(s);
            to.w = c == 1 ? from.w | m : from.w & ~f;
            to.b = c == 1 ? from.b & ~f : from.b | m;
            return n;
        }
        const W f = c == 1 ? flips(s, from.w, from.b) : flips(s, from.b, from.w);
        if (!f) return 0;
        const W m = f | bitof(s);
        to.w = c == 1 ? from.w | m : from.w & ~f;
        to.b = c == 1 ? from.b & ~f : from.b | m;
        return count(f);
    }
    static int test(const Pos& at, int i, int c) {
        const W own = c == 1 ? at.w : at.b, opp = c == 1 ? at.b : at.w;
        if constexpr (sizeof(W) == 8)
            return linecount(bit[i], own, opp);
        else
            return count(flips(bit[i], own, opp));
    }
    static void back(const Pos&, int) {}

    // The pieces that a move of own on bit s turns: in each direction, the
    // opponent pieces up to the first square that is not one, when that
    // square holds own.
    static W flips(int s, W own, W opp) {
        if constexpr (sizeof(W) == 8) {
            return lineflips(s, own, opp);
        } else {
            // Toward higher bits from the high half, or toward lower bits
            // from the low half, a ray stays in that half.
            const W* r = rays.r[s];
            const W nopp = ~opp;
            W f = 0;
            if (s >= 64) {
                const uint64_t oh = static_cast<uint64_t>(own >> 64), nh = static_cast<uint64_t>(nopp >> 64);
                uint64_t fh = 0;
                for (int d = 0; d < 4; ++d) {
                    const uint64_t rh = static_cast<uint64_t>(r[d] >> 64);
                    const uint64_t b = rh & nh, x = b & (0 - b);
                    fh |= (x - 1) & rh & (0 - static_cast<uint64_t>((x & oh) != 0));
                }
                f = static_cast<W>(fh) << 64;
                for (int d = 4; d < 8; ++d) f |= down(r[d], own, nopp);
            } else {
                const uint64_t ol = static_cast<uint64_t>(own), nl = static_cast<uint64_t>(nopp);
                uint64_t fl = 0;
                for (int d = 4; d < 8; ++d) {
                    // bit 0 stands in for a line without an end; it is no
                    // own piece of the line then
                    const uint64_t rl = static_cast<uint64_t>(r[d]);
                    const int h = __builtin_clzll((rl & nl) | 1) ^ 63;
                    const uint64_t x = uint64_t{1} << h;
                    fl |= rl & ~(2 * x - 1) & (0 - static_cast<uint64_t>((x & ol & rl) != 0));
                }
                f = fl;
                for (int d = 0; d < 4; ++d) {
                    const W b = r[d] & nopp;
                    const W x = b & (0 - b);
                    f |= (x - 1) & r[d] & (0 - static_cast<W>((x & own) != 0));
                }
            }
            return f;
        }
    }
    // The pieces a ray toward lower bits turns.
    static W down(W r, W own, W nopp) {
        const int h = highbit((r & nopp) | 1);
        return r & rays.above[h] & (0 - static_cast<W>((bitof(h) & own & r) != 0));
    }
    // The word of bit s alone; a wide one from a table, for a double shift
    // is slow on some processors.
    static W bitof(int s) {
        if constexpr (sizeof(W) == 8)
            return uint64_t{1} << s;
        else
            return rays.one[s];
    }
    static int lowbit(W x) {
        if constexpr (sizeof(W) == 8) {
            return __builtin_ctzll(x);
        } else {
            const uint64_t lo = static_cast<uint64_t>(x);
            return lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(static_cast<uint64_t>(x >> 64));
        }
    }
    // c ^ 63 is 63 - c for a count of 0 to 63, and compiles to the bare
    // bit scan
    static int highbit(W x) {
        if constexpr (sizeof(W) == 8) {
            return __builtin_clzll(x) ^ 63;
        } else {
            const uint64_t hi = static_cast<uint64_t>(x >> 64);
            return hi ? (__builtin_clzll(hi) ^ 63) + 64 : __builtin_clzll(static_cast<uint64_t>(x)) ^ 63;
        }
    }
    static int count(W x) {
        if constexpr (sizeof(W) == 8) {
            return ones(x);
        } else {
            return ones(static_cast<uint64_t>(x)) + ones(static_cast<uint64_t>(x >> 64));
        }
    }
    static W empties() { return open & ~(white | black); }
    // The move on bit s with flip mask f for colour c.
    static void put(int s, W f, int c) {
        const W m = f | bitof(s);
        if (c == 1) {
            white |= m;
            black &= ~f;
        } else {
            black |= m;
            white &= ~f;
        }
    }

private:
    // On the 64-bit board the four lines through a square are read as bytes
    // (a row directly, the other lines gathered by a multiplication), and
    // tables give what a byte line turns from the square's place on it: the
    // row and the diagonals count places by columns, the column by rows.
    struct Closing {
        int x, y;                      // the square's column and row, from 0
        uint8_t row, col, diag, anti;  // the own pieces that close a line
    };
    static Closing closing(int s, uint64_t own, uint64_t opp) {
        constexpr uint64_t bytes = 0x0101010101010101ull;
        const LineTables& t = linetables;
        const int x = s & 7, y = s >> 3;
        const uint8_t* out = t.outflank[x];
        const uint64_t co = ((opp >> x) & bytes) * 0x0102040810204080ull >> 56;
        const uint64_t cp = ((own >> x) & bytes) * 0x0102040810204080ull >> 56;
        const uint64_t d = t.diagonal[s], a = t.antidiagonal[s];
        return {x, y, static_cast<uint8_t>(out[opp >> (8 * y) & 0xFF] & (own >> (8 * y) & 0xFF)),
                static_cast<uint8_t>(t.outflank[y][co] & cp),
                static_cast<uint8_t>(out[(opp & d) * bytes >> 56] & ((own & d) * bytes >> 56)),
                static_cast<uint8_t>(out[(opp & a) * bytes >> 56] & ((own & a) * bytes >> 56))};
    }
    static uint64_t lineflips(int s, uint64_t own, uint64_t opp) {
        const LineTables& t = linetables;
        const Closing c = closing(s, own, opp);
        const uint8_t* turned = t.flipped[c.x];
        return unpack(s, turned[c.row], t.flipped[c.y][c.col], turned[c.diag], turned[c.anti]);
    }
    // The pieces on the board of a move on s that turns the given bytes of
    // its row, column, diagonal and antidiagonal.
    static uint64_t unpack(int s, uint64_t row, uint8_t col, uint64_t diag, uint64_t anti) {
        constexpr uint64_t bytes = 0x0101010101010101ull;
        const LineTables& t = linetables;
        return row << (s & ~7) | t.column[col] << (s & 7) | ((diag * bytes) & t.diagonal[s]) |
               ((anti * bytes) & t.antidiagonal[s]);
    }
    // What lineflips turns, counted.
    static int linecount(int s, uint64_t own, uint64_t opp) {
        const LineTables& t = linetables;
        const Closing c = closing(s, own, opp);
        const uint8_t* counted = t.flippedcount[c.x];
        return counted[c.row] + t.flippedcount[c.y][c.col] + counted[c.diag] + counted[c.anti];
    }
};

using Bits64 = Bits<uint64_t>;
using Bits128 = Bits<wide>;

extern template struct Bits<uint64_t>;
extern template struct Bits<wide>;

}  // namespace kx
