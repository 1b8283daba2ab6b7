// The search's line words on boards above 8 x 8. While a search runs on them
// they mirror `board`, and the board itself keeps the root position: every
// row, column and diagonal of the board is a word per colour, bit k for the
// square k steps along it (counted from 1), so that a line is scanned with a
// few bit operations instead of a walk.
#pragma once
#include <cstdint>

#include "engine/movelist.h"
#include "engine/plainboard.h"
#include "engine/search.h"
#include "rules/moves.h"
#include "state/board.h"
#include "state/shared.h"

namespace kx {

constexpr int kLines = 6 * 19 - 2;   // rows, columns and both diagonals of the largest board

extern uint32_t lbocc[kLines];             // occupied squares of each line
alignas(16) extern uint32_t lbwhite[kLines];  // its white pieces (code 1); the others are black
extern uint32_t lbopen[20];                // per row, bit x: list squares empty at the root
// per row, bit x: the squares of the node's move list (rows 21-23 pad a
// ply's rows to whole 16-byte words)
alignas(16) extern uint32_t lblegal[kPlyTables][24];

bool lbenter();   // set up at the root; false when the position does not suit
// genmoves in two steps, as the word boards do it (engine/bitboard.h)
int lbprepare();
void lbemitlist();
void lbemitleaves(Leaf* e);
// The move of c at (x, y) from the counts by direction that genmoves keeps
// (five bits each, E, W, S, N, SE, NW, SW, NE) in the entry's flip mask.
void lbplayrun(int x, int y, int c, uint64_t dirs, int p);   // the move made at ply p
int lbtest(int x, int y, int c, int& sum);  // pieces c captures at (x, y), and their table values
int lbtestdirs(int x, int y, int c, uint64_t& dirs);   // the same with the counts by direction
void lbswapped(int a, int b);              // list positions a and b were exchanged
// The save and restore of a node at ply p, as the board stack keeps a
// node's board: a move made at ply p is taken back by the restore.
void lbsavenode(int p);
void lbrestorenode(int p);

// Most moves the search makes are taken back before anything reads the
// board (a child scored as a leaf in its parent's loop): a move is made on
// the line words only when they are next read, and one taken back before
// that costs nothing. lbpending: the ply of the move not yet made, or -1.
extern int lbpending;
void lbdefer(int x, int y, int c, uint64_t dirs, int p);
void lbmakepending();
inline void lbsettle() {
    if (lbpending >= 0) lbmakepending();
}

inline bool lbempty(int x, int y) {
    lbsettle();
    return (lbopen[y] & ~lbocc[y - 1]) >> x & 1;
}

// The line words as a board of the search (the seam of engine/seam.h).
struct LineBoard {
    // The counts by direction and the score of each store entry.
    static uint64_t dirs[kListSize];
    static int16_t raw[kListSize];

    static bool enter() { return lbenter(); }
    static void leave() {}
    static constexpr bool leafmoves = true;
    static int prepare() { return lbprepare(); }
    static void emitlist() { lbemitlist(); }
    static void emitleaves(Leaf* e) { lbemitleaves(e); }
    static void genmoves() {
        lbprepare();
        lbemitlist();
    }
    static void play(int k) {
        ceval = raw[k];
        lbdefer(cxpos, cypos, ccolor, dirs[k], cply);
    }
    static void swapentries(int a, int b) {
        const uint64_t d = dirs[a];
        dirs[a] = dirs[b];
        dirs[b] = d;
        const int16_t r = raw[a];
        raw[a] = raw[b];
        raw[b] = r;
    }
    static bool mayhold(int x, int y) {
        return static_cast<unsigned>(x) < 21 && static_cast<unsigned>(y) < 21 && (lblegal[cply][y] >> x & 1);
    }
    static void savenode() { lbsavenode(cply); }
    static void restorenode() { lbrestorenode(cply); }
    static bool empty(int i) { return lbempty(sqrx[i], sqry[i]); }
    static int flip(int i, int c) {
        uint64_t d;
        const int n = lbtestdirs(sqrx[i], sqry[i], c, d);
        if (n) lbplayrun(sqrx[i], sqry[i], c, d, cply);
        return n;
    }
    static int test(int i, int c) {
        int sum;
        return lbtest(sqrx[i], sqry[i], c, sum);
    }
    static void exchange(int a, int b) {
        PlainBoard::exchange(a, b);
        lbswapped(a, b);
    }
    static int column(int i) { return sqrx[i]; }
    static int row(int i) { return sqry[i]; }
    static int at(int x, int y) {
        lbsettle();
        return (lbocc[y - 1] >> x & 1) ? (lbwhite[y - 1] >> x & 1) ? 1 : 2 : 0;
    }

    using Pos = PlainBoard::Pos;
    static Pos here() { return {}; }
    static const Pos& hold(const Pos& at, int p) {
        lbsavenode(p);
        return at;
    }
    static int flip(Pos&, const Pos&, int i, int c, int p) {
        uint64_t d;
        const int n = lbtestdirs(sqrx[i], sqry[i], c, d);
        if (n) lbplayrun(sqrx[i], sqry[i], c, d, p);
        return n;
    }
    static int test(const Pos&, int i, int c) { return test(i, c); }
    static void back(const Pos&, int p) { lbrestorenode(p); }
};

}  // namespace kx
