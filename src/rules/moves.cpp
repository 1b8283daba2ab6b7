#include "rules/moves.h"

#include "eval/values.h"
#include "rules/board.h"

namespace kx {

int16_t tpos, cxpos, cypos;
int16_t execmove;
int16_t islegal, nflip, ceval;
int16_t cdir;

namespace {

// One direction of the full test. The square t + d holds the opponent; the
// border ring ends every walk, so no coordinates are checked. Returns the
// number of pieces captured (0 when the line is not closed by an own piece)
// and their table values in sum.
inline int fline(int t, int d, int oc, int cc, int& sum) {
    int p = t + d;
    int n = 1;
    int s = poseval[p];
    p += d;
    while (board[p] == oc) {
        ++n;
        s += poseval[p];
        p += d;
    }
    if (board[p] != cc) return 0;
    sum = s;
    return n;
}

// The same without the table, for the quick test.
inline int qline(int t, int d, int oc, int cc) {
    int p = t + 2 * d;
    int n = 1;
    while (board[p] == oc) {
        ++n;
        p += d;
    }
    return board[p] == cc ? n : 0;
}

inline void flipline(int t, int d, int n, int16_t cc) {
    int p = t + d;
    for (int i = 0; i < n; ++i, p += d) board[p] = cc;
}

// Mode 2: each piece turns on the screen the moment it is set, from the
// target outward. Only a move played for the screen comes here, never the
// search.
void flipdraw(int t, int d, int n, int16_t cc) {
    void (*const piece)(int, int, int) = ruleshooks.piece;
    if (!piece) {
        flipline(t, d, n, cc);
        return;
    }
    int p = t + d;
    for (int i = 0; i < n; ++i, p += d) {
        board[p] = cc;
        piece(p % bmult, p / bmult, cc);
    }
}

[[gnu::noinline]] void flipfull(int t, int d, int n, int16_t cc, int mode) {
    if (mode == 2)
        flipdraw(t, d, n, cc);
    else
        flipline(t, d, n, cc);
}

}  // namespace

void scanline() {
    int sum = 0;
    const int n = fline(tpos, cdir, opcolor, ccolor, sum);
    if (n == 0) return;
    islegal = 1;
    nflip = static_cast<int16_t>(nflip + n);
    ceval = static_cast<int16_t>(ceval + 2 * sum);
    if (execmove) flipfull(tpos, cdir, n, ccolor, execmove);
}

void qscanline() {
    const int n = qline(tpos, cdir, opcolor, ccolor);
    if (n == 0) return;
    islegal = 1;
    nflip = static_cast<int16_t>(nflip + n);
    if (execmove) flipline(tpos, cdir, n, ccolor);
}

void fevalpos() {
    const int t = tpos;
    const int16_t cc = ccolor;
    const int16_t oc = static_cast<int16_t>(3 - cc);
    const int bm = bmult;
    const int x = cxpos;
    const int mode = execmove;
    opcolor = oc;

    int legal = 0, flips = 0, ev = poseval[t], last = cdir;
    auto scan = [&](int d) __attribute__((always_inline)) {
        if (board[t + d] != oc) return;
        last = d;
        int sum = 0;
        const int n = fline(t, d, oc, cc, sum);
        if (n == 0) return;
        legal = 1;
        flips += n;
        ev += 2 * sum;
        if (mode) flipfull(t, d, n, cc, mode);
    };
    // A capture westward needs column 3 or more, eastward boardx - 2 or less.
    if (x > 2) {
        scan(-1);
        scan(bm - 1);
        scan(-bm - 1);
    }
    if (x < boardx - 1) {
        scan(1);
        scan(1 - bm);
        scan(bm + 1);
    }
    scan(bm);
    scan(-bm);
    if (cc == 2) ev = -ev;   // always from white's side

    islegal = static_cast<int16_t>(legal);
    nflip = static_cast<int16_t>(flips);
    ceval = static_cast<int16_t>(ev);
    cdir = static_cast<int16_t>(last);
}

void qevalpos() {
    const int bm = bmult;
    const int x = cxpos;
    const int t = cypos * bm + x;
    const int16_t cc = ccolor;
    const int16_t oc = static_cast<int16_t>(3 - cc);
    const bool mode = execmove != 0;
    tpos = static_cast<int16_t>(t);
    opcolor = oc;

    int legal = 0, flips = 0, last = cdir;
    auto scan = [&](int d) __attribute__((always_inline)) {
        if (board[t + d] != oc) return;
        last = d;
        const int n = qline(t, d, oc, cc);
        if (n == 0) return;
        legal = 1;
        flips += n;
        if (mode) flipline(t, d, n, cc);
    };
    if (x > 2) {
        scan(-1);
        scan(bm - 1);
        scan(-bm - 1);
    }
    if (x < boardx - 1) {
        scan(1);
        scan(1 - bm);
        scan(bm + 1);
    }
    scan(bm);
    scan(-bm);

    islegal = static_cast<int16_t>(legal);
    nflip = static_cast<int16_t>(flips);
    cdir = static_cast<int16_t>(last);
}

}  // namespace kx
