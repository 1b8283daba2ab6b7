#include "engine/endgame.h"

#include <type_traits>

#include "engine/movelist.h"
#include "engine/search.h"
#include "engine/seam.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "state/shared.h"

namespace kx {

int16_t oldsqrs, csqr;

namespace {

// What an exact node knows of itself, by ply: the side to move, the piece
// difference (white less black) and the empty squares by the counts, the
// window, the best value so far and whether the node passes. The exact
// search keeps these rather than the ply tables: nothing after the exact
// search reads those entries, and only the ply's best-move record (the
// killer of later nodes at the ply), the best line's end, maxply and the
// node count come out of it. The entry one ply above the first exact node
// holds the best value and pass of the main node there.
struct Ply {
    int colour, diff, empty, lo, hi, best, pass;
};
Ply plies[kPlyTables];

int16_t finalof(int diff) {
    const int v = diff == 0 ? 0 : diff > 0 ? diff + 20000 : diff - 20000;
    return static_cast<int16_t>(losemode ? -v : v);
}

// The piece difference after a move of colour c that turned n pieces.
inline int diffafter(int diff, int c, int n) { return c == 1 ? diff + 2 * n + 1 : diff - 2 * n - 1; }

// The cut rules of cutsafter for the exact node n at ply p.
inline bool cuts(int p, const Ply& n, int v) {
    if (p > shortply) {
        const Ply& up = plies[p - 1];
        if (n.colour == 1) {
            if ((up.best <= v && !up.pass) || v >= n.hi) return true;
        } else {
            if ((up.best >= v && !up.pass) || v <= n.lo) return true;
        }
    }
    return n.lo >= n.hi;
}

// The squares of the compacted list still empty at a node, in list order: a
// child's list is its parent's without the square just played. Up to 64
// list positions they are the bits of a word (bit i - 1 for position i);
// past that, rows of list positions by ply. eachat(p, take) hands take each
// position i (and its place j in the row) until take says stop; the
// position known to be no move for the side to move is left out.
struct Bits64List {
    uint64_t left, skip;
    template <class F> bool eachat(int, F take) const {
        for (uint64_t m = left & ~skip; m; m &= m - 1)
            if (take(__builtin_ctzll(m) + 1, 0)) return true;
        return false;
    }
    Bits64List without(int i, int, int) const { return {left & ~(uint64_t{1} << (i - 1)), 0}; }
    bool none() const { return left == 0; }
    int first(int) const { return __builtin_ctzll(left) + 1; }
    Bits64List skipfirst() const { return {left, left & (0 - left)}; }
    Bits64List passed(int) const { return {left, 0}; }
};

int16_t rows[kPlyTables][kSquareList + 1];

struct RowList {
    int k;         // squares in the row of the node's ply
    bool skip1;    // the first is no move for the side to move
    template <class F> bool eachat(int p, F take) const {
        for (int j = skip1 ? 1 : 0; j < k; ++j)
            if (take(rows[p][j], j)) return true;
        return false;
    }
    RowList without(int, int j, int p) const {
        for (int m = 0; m < j; ++m) rows[p + 1][m] = rows[p][m];
        for (int m = j + 1; m < k; ++m) rows[p + 1][m - 1] = rows[p][m];
        return {k - 1, false};
    }
    bool none() const { return k == 0; }
    int first(int p) const { return rows[p][0]; }
    RowList skipfirst() const { return {k, true}; }
    RowList passed(int p) const {
        for (int m = 0; m < k; ++m) rows[p + 1][m] = rows[p][m];
        return {k, false};
    }
};

template <class B> using Pos = typename B::Pos;

template <class B, class L> int16_t fcompmove(int p, Pos<B> at, L list);

// The child one ply down (after a move or a pass), then the node's
// position back.
template <class B, class L> int16_t fuptree(int p, const Pos<B>& to, const Pos<B>& from, const L& list) {
    const int16_t v = fcompmove<B>(p + 1, to, list);
    B::back(from, p);
    return v;
}

// The node at ply p has just moved (from `from` to `to`) and one empty
// square is left for the opponent, the child at p + 1 with `list`: when the
// opponent can take the square, the game ends without a node.
template <class B, class L> int16_t lastmove(int p, const Pos<B>& to, const Pos<B>& from, const L& list) {
    // An edited board can make the count of empty squares disagree with the
    // board; then there is no last square to take here.
    if (list.none()) return fuptree<B>(p, to, from, list);
    const Ply& child = plies[p + 1];
    const int n = B::test(to, list.first(p + 1), child.colour);
    if (!n) return fuptree<B>(p, to, from, list.skipfirst());
    B::back(from, p);
    return finalof(diffafter(child.diff, child.colour, n));
}

// The exact node at ply p on position `at`, its state plies[p], its empty
// squares `list`.
template <class B, class L> int16_t fcompmove(int p, Pos<B> at, L list) {
    ++nodecount;
    if (p <= bestflag) bestline[p][p] = 0;
    Ply& n = plies[p];
    if (n.empty <= 0) return finalof(n.diff);
    if (p > maxply) maxply = static_cast<int16_t>(p);
    const Pos<B>& here = B::hold(at, p);
    n.best = n.colour == 1 ? -32000 : 32000;
    n.pass = 0;
    tbesteval[p] = static_cast<int16_t>(n.best);
    tbestxmove[p] = 0;
    tbestymove[p] = 0;
    Ply& child = plies[p + 1];
    bool moved = false;
    int16_t cut = 0;
    const bool stopped = list.eachat(p, [&](int i, int j) {
        Pos<B> to;
        const int f = B::flip(to, here, i, n.colour, p);
        if (!f) return false;
        moved = true;
        child.colour = 3 - n.colour;
        child.diff = diffafter(n.diff, n.colour, f);
        child.empty = n.empty - 1;
        child.lo = n.lo;
        child.hi = n.hi;
        const L rest = list.without(i, j, p);
        const int v = child.empty == 1 && oddbits2 == 0 ? lastmove<B>(p, to, here, rest)
                                                         : fuptree<B>(p, to, here, rest);
        if (trimflag) {
            if (n.colour == 2) {
                if (v < n.hi) n.hi = v;
            } else {
                if (v > n.lo) n.lo = v;
            }
        }
        if (n.colour == 1 ? v > n.best : v < n.best) {
            if (zapmove == 0) {
                n.best = v;
                tbesteval[p] = static_cast<int16_t>(v);
                tbestxmove[p] = static_cast<int16_t>(B::column(i));
                tbestymove[p] = static_cast<int16_t>(B::row(i));
            }
            if (cuts(p, n, v)) {
                cut = static_cast<int16_t>(v);
                return true;
            }
        }
        return false;
    });
    if (stopped) return cut;
    if (!moved) {
        if (plies[p - 1].pass) return finalof(n.diff);
        n.pass = 1;
        child = n;
        child.colour = 3 - n.colour;
        return fuptree<B>(p, here, here, list.passed(p));
    }
    return static_cast<int16_t>(n.best);
}

// The last squares on the word boards: the tree of fcompmove, for a node of
// colour C with E empty squares (their list positions a byte each, in list
// order) whose parent passed (Passed). The position travels in registers,
// the side and the number of squares are constants, and the node count and
// the depth reached are handed back once at the end. It runs where the
// list holds exactly the squares the counts leave empty, the window
// narrows, results are recorded and the last-square shortcut is on.
struct Squares {
    uint32_t packed;   // the squares' bits, a byte each
    int at(int j) const { return static_cast<int>(packed >> (8 * j) & 0xFF); }
};

struct Run {
    int nodes;     // nodes searched
    int deepest;   // deepest ply of a node
    int moving;    // deepest ply of a node with an empty square
    int lose;      // play to lose: the final values negated
    // Every bit of the 64-bit board is a square: at the last empty square
    // every other square holds a piece.
    bool full;
};

// The column and row of each bit of a word board, at the bit's number
// plus one; 0 for no square.
template <class B> struct Places {
    int16_t column[B::N + 1], row[B::N + 1];
    constexpr Places() : column{}, row{} {
        for (int s = 0; s < B::N; ++s) {
            column[s + 1] = static_cast<int16_t>(s % B::S + 1);
            row[s + 1] = static_cast<int16_t>(s / B::S + 1);
        }
    }
};
template <class B> constexpr Places<B> places{};

// On the full board with one empty square, what a move there turns follows
// from the mover's pieces alone: for the square's place on a line of eight
// and the mover's pieces on the line, the number turned. The bits of a
// shorter diagonal gathered into a byte leave its places off the diagonal
// clear, as the other side's: a run that reaches them reaches the byte's
// end and turns nothing.
struct LastCounts {
    uint8_t count[8][256];
    uint64_t diagonal[64], antidiagonal[64];
    constexpr LastCounts() : count{}, diagonal{}, antidiagonal{} {
        for (int p = 0; p < 8; ++p)
            for (int v = 0; v < 256; ++v) {
                int n = 0, q = p + 1;
                while (q < 8 && !(v >> q & 1)) ++q;
                if (q < 8) n += q - p - 1;
                q = p - 1;
                while (q >= 0 && !(v >> q & 1)) --q;
                if (q >= 0) n += p - q - 1;
                count[p][v] = static_cast<uint8_t>(n);
            }
        for (int s = 0; s < 64; ++s)
            for (int t = 0; t < 64; ++t) {
                if (t % 8 - t / 8 == s % 8 - s / 8) diagonal[s] |= uint64_t{1} << t;
                if (t % 8 + t / 8 == s % 8 + s / 8) antidiagonal[s] |= uint64_t{1} << t;
            }
    }
};
constexpr LastCounts lastcounts{};

// The pieces that own's move on bit s turns, s the only empty square of
// the full board: the row and the diagonals as bytes by columns, the column
// by rows.
inline int lastcount(int s, uint64_t own) {
    constexpr uint64_t bytes = 0x0101010101010101ull;
    const LastCounts& t = lastcounts;
    const int x = s & 7, y = s >> 3;
    const uint8_t* c = t.count[x];
    return c[own >> (8 * y) & 0xFF] + t.count[y][((own >> x) & bytes) * 0x0102040810204080ull >> 56] +
           c[(own & t.diagonal[s]) * bytes >> 56] + c[(own & t.antidiagonal[s]) * bytes >> 56];
}

// A move of own on bit s of the 64-bit board: the pieces it turns (into
// f) and their number, both from one reading of the four lines through s,
// and nothing more read when no line closes.
inline int turn64(int s, uint64_t own, uint64_t opp, uint64_t& f) {
    constexpr uint64_t bytes = 0x0101010101010101ull, gather = 0x0102040810204080ull;
    const LineTables& t = Bits64::linetables;
    const int x = s & 7, y = s >> 3;
    const uint8_t* out = t.outflank[x];
    const uint64_t dm = t.diagonal[s], am = t.antidiagonal[s];
    const int row = out[opp >> (8 * y) & 0xFF] & (own >> (8 * y) & 0xFF);
    const int col = t.outflank[y][((opp >> x) & bytes) * gather >> 56] & (((own >> x) & bytes) * gather >> 56);
    const int diag = out[(opp & dm) * bytes >> 56] & ((own & dm) * bytes >> 56);
    const int anti = out[(opp & am) * bytes >> 56] & ((own & am) * bytes >> 56);
    if (!(row | col | diag | anti)) return 0;
    const uint8_t* turned = t.flipped[x];
    f = uint64_t{turned[row]} << (8 * y) | t.column[t.flipped[y][col]] << x | ((turned[diag] * bytes) & dm) |
        ((turned[anti] * bytes) & am);
    const uint8_t* counted = t.flippedcount[x];
    const int n = counted[row] + t.flippedcount[y][col] + counted[diag] + counted[anti];
    // a closing piece turns at least the piece next to the square
    if (n == 0) __builtin_unreachable();
    return n;
}

// Colour c's move on bit s from `at` into `to`: the number of pieces
// turned, 0 when it is not legal.
template <class B, int c> inline int moveon(Pos<B>& to, const Pos<B>& at, int s) {
    const auto own = c == 1 ? at.w : at.b, opp = c == 1 ? at.b : at.w;
    std::remove_const_t<decltype(own)> f = 0;
    int n;
    if constexpr (std::is_same_v<B, Bits64>) {
        n = turn64(s, own, opp, f);
    } else {
        f = B::flips(s, own, opp);
        n = f ? B::count(f) : 0;
    }
    if (!n) return 0;
    const auto mine = own | f | static_cast<decltype(f)>(1) << s, theirs = opp & ~f;
    to.w = c == 1 ? mine : theirs;
    to.b = c == 1 ? theirs : mine;
    return n;
}

// The constants of a copy of the exact search (K): every square of the
// 64-bit board is on the board (Run::full), play to lose (Run::lose), or
// the rule read from the run (the wide board has one copy for both rules).
constexpr int fullboard = 1, playtolose = 2, ruleofrun = 4;

// What colour c turns on bit s, the only empty square left.
template <class B, int K, int c> inline int lasttest(const Pos<B>& at, int s) {
    const auto own = c == 1 ? at.w : at.b, opp = c == 1 ? at.b : at.w;
    if constexpr (std::is_same_v<B, Bits64> && (K & fullboard)) return lastcount(s, own);
    return B::count(B::flips(s, own, opp));
}

template <int K> inline int finalvalue(const Run& r, int diff) {
    // two selections, not a multiplication by the sign
    const int up = diff + 20000, down = diff - 20000;
    const int v = diff > 0 ? up : diff < 0 ? down : 0;
    return (K & ruleofrun ? r.lose != 0 : (K & playtolose) != 0) ? -v : v;
}

template <int C> constexpr int worst() { return C == 1 ? -32000 : 32000; }

// The ply's best-move record as the node leaves it (the move's bit plus
// one, 0 for none); nothing in the exact search reads it on the way.
template <class B> inline void record(int p, int best, int s1) {
    tbesteval[p] = static_cast<int16_t>(best);
    tbestxmove[p] = places<B>.column[s1];
    tbestymove[p] = places<B>.row[s1];
}

inline int deeper(int a, int b) { return a > b ? a : b; }

// Below ply p with E empty squares the nodes with an empty square lie at
// ply p + 2E - 1 at most (a pass before every move), the others one deeper.
// Where maxply is that deep already and the best line ends above p, the
// depth of the search changes nothing: Track is off.
template <bool Track> inline void reached(Run& r, int p) {
    if (Track) r.deepest = deeper(r.deepest, p);
}
template <bool Track> inline void moved(Run& r, int p) {
    if (Track) r.moving = deeper(r.moving, p);
}

// A node with two empty squares has moved (to `to`, difference d) and left
// the square k to the opponent: the game's end by the shortcut, or the
// opponent's node that passes and C's node after it.
template <class B, int K, int C, bool Track>
[[gnu::always_inline]] inline int lastone(Run& r, int p, const Pos<B>& to, int d, int k) {
    constexpr int O = 3 - C;
    const int n = lasttest<B, K, O>(to, k);
    if (n) [[likely]]
        return finalvalue<K>(r, diffafter(d, O, n));
    record<B>(p + 1, worst<O>(), 0);
    moved<Track>(r, p + 2);
    const int m = lasttest<B, K, C>(to, k);
    if (!m) {
        r.nodes += 2;
        reached<Track>(r, p + 2);
        record<B>(p + 2, worst<C>(), 0);
        return finalvalue<K>(r, d);
    }
    r.nodes += 3;
    reached<Track>(r, p + 3);
    const int v = finalvalue<K>(r, diffafter(d, C, m));
    record<B>(p + 2, v, k + 1);
    return v;
}

template <class B, int K, int E, int C, bool Passed, bool Track>
int endtree(Run& r, int p, const Pos<B>& at, int d, int lo, int hi, int upbest, Squares sq);

// The node's move loop; a pass is searched by a node of its own.
template <class B, int K, int E, int C, bool Passed, bool Track>
[[gnu::always_inline]] inline int endmoves(Run& r, int p, const Pos<B>& at, int d, int lo, int hi, int upbest,
                                           Squares sq) {
    ++r.nodes;
    reached<Track>(r, p);
    if constexpr (E == 0) {
        return finalvalue<K>(r, d);
    } else {
        constexpr int O = 3 - C;
        moved<Track>(r, p);
        int best = worst<C>(), besti = 0;
        // C's move on bit i, the squares left after it `rest`: whether the
        // node stops there
        const auto tryat = [&](int i, auto rest) __attribute__((always_inline)) {
            Pos<B> to;
            const int f = moveon<B, C>(to, at, i);
            if (!f) return false;
            const int d2 = diffafter(d, C, f);
            int v;
            if constexpr (E == 2)
                v = lastone<B, K, C, Track>(r, p, to, d2, rest());
            else
                v = endmoves<B, K, E - 1, O, false, Track>(r, p + 1, to, d2, lo, hi, best, rest());
            if (C == 1) {
                if (v > lo) lo = v;
            } else {
                if (v < hi) hi = v;
            }
            if (C == 1 ? v > best : v < best) {
                best = v;
                besti = i + 1;
                if (C == 1 ? (!Passed && upbest <= v) || v >= hi : (!Passed && upbest >= v) || v <= lo) return true;
                if (lo >= hi) return true;
            }
            return false;
        };
        if constexpr (E == 2) {
            const int i0 = sq.at(0), i1 = sq.at(1);
            if (!tryat(i0, [&] { return i1; })) tryat(i1, [&] { return i0; });
        } else {
            // the squares from j on, and those before j
            uint32_t from = sq.packed, before = 0;
            for (int j = 0; j < E; ++j, from >>= 8, before = before << 8 | 0xFF)
                if (tryat(static_cast<int>(from & 0xFF),
                          [&] { return Squares{(sq.packed & before) | ((sq.packed >> 8) & ~before)}; }))
                    break;
        }
        record<B>(p, best, besti);
        if (besti) [[likely]]
            return best;
        // no move: the game ends, or the opponent moves on the same squares
        if (Passed) return finalvalue<K>(r, d);
        return endtree<B, K, E, O, true, Track>(r, p + 1, at, d, lo, hi, best, sq);
    }
}

template <class B, int K, int E, int C, bool Passed, bool Track>
[[gnu::noinline, gnu::flatten]] int endtree(Run& r, int p, const Pos<B>& at, int d, int lo, int hi, int upbest, Squares sq) {
    return endmoves<B, K, E, C, Passed, Track>(r, p, at, d, lo, hi, upbest, sq);
}

// The exact search's tree for the run's board and rule: the one-square
// count of the full board and the sign of the final values are constants
// of each copy.
template <class B, int E, int C, bool Passed, bool Track>
int endnode(Run& r, int p, const Pos<B>& at, int d, int lo, int hi, int upbest, Squares sq) {
    if constexpr (std::is_same_v<B, Bits64>) {
        switch ((r.full ? fullboard : 0) | (r.lose ? playtolose : 0)) {
            case 0: return endtree<B, 0, E, C, Passed, Track>(r, p, at, d, lo, hi, upbest, sq);
            case fullboard: return endtree<B, fullboard, E, C, Passed, Track>(r, p, at, d, lo, hi, upbest, sq);
            case playtolose: return endtree<B, playtolose, E, C, Passed, Track>(r, p, at, d, lo, hi, upbest, sq);
            default: return endtree<B, fullboard | playtolose, E, C, Passed, Track>(r, p, at, d, lo, hi, upbest, sq);
        }
    } else {
        return endtree<B, ruleofrun, E, C, Passed, Track>(r, p, at, d, lo, hi, upbest, sq);
    }
}

// The first node, at ply p with E empty squares sq.
template <class B, int E, int C>
int endroot(Run& r, Squares sq, int p, int d, int lo, int hi, int upbest, bool uppass) {
    const bool track = maxply < p + 2 * E - 1 || bestflag >= p;
    if (track)
        return uppass ? endnode<B, E, C, true, true>(r, p, B::here(), d, lo, hi, upbest, sq)
                      : endnode<B, E, C, false, true>(r, p, B::here(), d, lo, hi, upbest, sq);
    return uppass ? endnode<B, E, C, true, false>(r, p, B::here(), d, lo, hi, upbest, sq)
                  : endnode<B, E, C, false, false>(r, p, B::here(), d, lo, hi, upbest, sq);
}

template <class B, int C>
int endroot(Run& r, Squares sq, int e, int p, int d, int lo, int hi, int upbest, bool uppass) {
    switch (e) {
        case 0: return endroot<B, 0, C>(r, sq, p, d, lo, hi, upbest, uppass);
        case 1: return endroot<B, 1, C>(r, sq, p, d, lo, hi, upbest, uppass);
        case 2: return endroot<B, 2, C>(r, sq, p, d, lo, hi, upbest, uppass);
        case 3: return endroot<B, 3, C>(r, sq, p, d, lo, hi, upbest, uppass);
        default: return endroot<B, 4, C>(r, sq, p, d, lo, hi, upbest, uppass);
    }
}

template <class B> constexpr bool wordboard = std::is_same_v<B, Bits64> || std::is_same_v<B, Bits128>;

// Bit i - 1 for each empty list position i, of a list of n <= 64.
template <class B> uint64_t emptypositions(int n) {
    uint64_t e = 0;
    if constexpr (wordboard<B>) {
        for (auto m = B::empties() & B::list; m; m &= m - 1) e |= uint64_t{1} << (B::rank[B::lowbit(m)] - 1);
    } else {
        for (int i = 1; i <= n; ++i)
            if (B::empty(i)) e |= uint64_t{1} << (i - 1);
    }
    return e;
}

// The compaction of the switch: from the list's end down, each square no
// longer empty is exchanged with the last square still counted. Only those
// below the last empty square change places. On the word boards, the bits
// of the first four list positions afterwards, a byte each: up to 64
// positions taken as the exchanges write them, as a word read of the bytes
// just stored would wait for the stores.
template <class B> uint32_t compactfrom(uint64_t e, int n);

template <class B> uint32_t compact() {
    const int n = nsqrs;
    if (n > 64) {
        for (csqr = nsqrs; csqr >= 1; --csqr) {
            if (!B::empty(csqr)) {
                B::exchange(csqr, nsqrs);
                --nsqrs;
            }
        }
        if constexpr (wordboard<B>) {
            const uint8_t* b = B::bit;
            return b[1] | uint32_t{b[2]} << 8 | uint32_t{b[3]} << 16 | uint32_t{b[4]} << 24;
        }
        return 0;
    }
    return compactfrom<B>(emptypositions<B>(n), n);
}

// compact() of a list of n <= 64 whose empty positions are e.
template <class B> uint32_t compactfrom(uint64_t e, int n) {
    const int last = e ? 64 - __builtin_clzll(e) : 0;   // the last empty position
    int t = last;
    const uint64_t below = ~e & (last ? (uint64_t{1} << (last - 1)) - 1 : 0);
    uint32_t first = 0;
    if constexpr (wordboard<B>) {
        // The exchanges on the list of bits, each between a square no
        // longer empty at i and an empty one at t above it: the two bits
        // are read once, not again after the stores.
        const uint8_t* b = B::bit;
        uint64_t word = b[1] | uint32_t{b[2]} << 8 | uint32_t{b[3]} << 16 | uint32_t{b[4]} << 24;
        if (last < n || below) {
            B::sorted = false;
            B::moved = true;
        }
        for (uint64_t f = below; f;) {
            const int i = 64 - __builtin_clzll(f);
            f &= ~(uint64_t{1} << (i - 1));
            const uint8_t u = B::bit[i], w = B::bit[t];
            B::bit[i] = w;
            B::bit[t] = u;
            B::rank[w] = static_cast<uint8_t>(i);
            B::rank[u] = static_cast<uint8_t>(t);
            // with no branch on where i lies: a place past the fourth
            // writes the word's high bytes, which are left out
            const int si = 8 * (i <= 8 ? i - 1 : 7);
            word = (word & ~(uint64_t{0xFF} << si)) | uint64_t{w} << si;
            if (t <= 4) word = (word & ~(uint64_t{0xFF} << (8 * (t - 1)))) | uint64_t{u} << (8 * (t - 1));
            --t;
        }
        first = static_cast<uint32_t>(word);
    } else {
        if (last < n) B::exchange(n, n);   // a square in its own place, as the list's end has
        for (uint64_t f = below; f;) {
            const int i = 64 - __builtin_clzll(f);
            f &= ~(uint64_t{1} << (i - 1));
            B::exchange(i, t);
            --t;
        }
    }
    nsqrs = static_cast<int16_t>(t);
    csqr = 0;
    return first;
}

}  // namespace

bool lastsquares = true;

namespace {

// The general exact search of the node at ply p on the compacted list.
template <class B>
[[gnu::noinline]] int16_t generalsearch(int p, int colour, int cw, int cb, int lo, int hi, int upbest, int uppass) {
    int16_t v;
    plies[p - 1].best = upbest;
    plies[p - 1].pass = uppass;
    plies[p] = {colour, cw - cb, nempty - cw - cb, lo, hi, 0, 0};
    const Pos<B> at = B::here();
    if (nsqrs <= 64) {
        v = fcompmove<B>(p, at, Bits64List{nsqrs == 64 ? ~uint64_t{0} : (uint64_t{1} << nsqrs) - 1, 0});
    } else {
        for (int i = 1; i <= nsqrs; ++i) rows[p][i - 1] = static_cast<int16_t>(i);
        v = fcompmove<B>(p, at, RowList{nsqrs, false});
    }
    return v;
}

// The exact search of the node at cply once the list is compacted (first:
// what compact() handed back); nsqrs back as it was.
template <class B>
inline int16_t compacted(uint32_t first, int colour, int cw, int cb, int lo, int hi, int upbest, int uppass) {
    const int p = cply;
    const int empty = nempty - cw - cb;
    int16_t v;
    if constexpr (wordboard<B>) {
        if (lastsquares && nsqrs == empty && empty <= 4 && trimflag && zapmove == 0 && oddbits2 == 0) {
            Run r{0, 0, 0, losemode != 0, false};
            if constexpr (std::is_same_v<B, Bits64>) r.full = (B::open | B::white | B::black) == ~uint64_t{0};
            // the squares' bits in list order
            const uint32_t packed = first & static_cast<uint32_t>((uint64_t{1} << (8 * empty)) - 1);
            const int d = cw - cb;
            v = static_cast<int16_t>(colour == 1 ? endroot<B, 1>(r, Squares{packed}, empty, p, d, lo, hi, upbest, uppass)
                                                 : endroot<B, 2>(r, Squares{packed}, empty, p, d, lo, hi, upbest, uppass));
            nodecount += r.nodes;
            if (r.moving > maxply) maxply = static_cast<int16_t>(r.moving);
            for (int q = p; q <= r.deepest && q <= bestflag; ++q) bestline[q][q] = 0;
            nsqrs = oldsqrs;
            return v;
        }
    }
    v = generalsearch<B>(p, colour, cw, cb, lo, hi, upbest, uppass);
    nsqrs = oldsqrs;
    return v;
}

}  // namespace

template <class B> int16_t fastsearch(int colour, int cw, int cb, int lo, int hi, int upbest, int uppass) {
    oldsqrs = nsqrs;
    return compacted<B>(compact<B>(), colour, cw, cb, lo, hi, upbest, uppass);
}

template <class B> uint64_t nodeempties() { return nsqrs <= 64 ? emptypositions<B>(nsqrs) : 0; }

template <class B> int16_t childsearch(uint64_t& open, int s, int colour, int cw, int cb, int lo, int hi, int upbest) {
    const int n = nsqrs;
    if (n > 64) return fastsearch<B>(colour, cw, cb, lo, hi, upbest, false);
    oldsqrs = static_cast<int16_t>(n);
    // the child's empty positions: the node's without the move's square
    const uint64_t e = open & ~(uint64_t{1} << (B::rank[s] - 1));
    const uint32_t first = compactfrom<B>(e, n);
    const int k = nsqrs;   // the child's empty squares, now the list's first
    const int16_t v = compacted<B>(first, colour, cw, cb, lo, hi, upbest, false);
    // and the move's square wherever the exchanges left it
    open = ((uint64_t{1} << k) - 1) | uint64_t{1} << (B::rank[s] - 1);
    return v;
}

template <class B> void fastsearch() {
    xeval = fastsearch<B>(ccolor, cwhite, cblack, windowlo, windowhi, tbesteval[cply - 1], tispass[cply - 1] == 1);
}

template void fastsearch<PlainBoard>();
template void fastsearch<Bits64>();
template void fastsearch<Bits128>();
template void fastsearch<LineBoard>();
template int16_t fastsearch<PlainBoard>(int, int, int, int, int, int, int);
template int16_t fastsearch<Bits64>(int, int, int, int, int, int, int);
template int16_t fastsearch<Bits128>(int, int, int, int, int, int, int);
template int16_t fastsearch<LineBoard>(int, int, int, int, int, int, int);
template uint64_t nodeempties<Bits64>();
template uint64_t nodeempties<Bits128>();
template int16_t childsearch<Bits64>(uint64_t&, int, int, int, int, int, int, int);
template int16_t childsearch<Bits128>(uint64_t&, int, int, int, int, int, int, int);

}  // namespace kx
