/*
 * Fills poseval, the worth of the squares in the current position, and derives lowlimit from the
 * disc count. setalleval drives it: a base value first, then the edges, the corner areas through
 * setcornval, and last a deduction for empty neighbours. The order matters, since later passes
 * overwrite or adjust what earlier ones stored.
 */
#include "eval/values.h"

#include "state/board.h"
#include "state/shared.h"

namespace kx {

int16_t poseval[1000];
const int16_t vacval[10] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3};
int16_t lowlimit = 2;

// The whole-table passes cover the largest board with its ring.
constexpr int kTableEnd = 699;

void setposeval(int x, int y, int v) { poseval[y * bmult + x] = static_cast<int16_t>(v); }

int getposeval(int x, int y) { return poseval[y * bmult + x]; }

int vacantabout(int p) {
    const int bm = bmult;
    return (board[p - bm - 1] == 0) + (board[p - bm] == 0) + (board[p - bm + 1] == 0) +
           (board[p - 1] == 0) + (board[p + 1] == 0) + (board[p + bm - 1] == 0) +
           (board[p + bm] == 0) + (board[p + bm + 1] == 0);
}

// dy is a table offset, plus or minus bmult, and not a row step, so c + dx + dy is the diagonal
// neighbour inside the corner.
void setcornval(int x, int y, int dx, int dy) {
    const int cval = cornmode == 0 ? 80 : 40;
    const int danger = gamestage / 6 - 14;
    const int c = y * bmult + x;
    const int limit = boardx - 3;

    // -4 & 3 is 0, so a removed corner counts as vacant too. At gamestage 0 danger is -14 and this
    // square gets -26.
    poseval[c + dx + dy] = static_cast<int16_t>((board[c] & 3) == 0 ? danger - 12 : 6);

    // Along the row, then along the column: the first playable square (within
    // the step limit) is the effective corner.
    for (int pass = 0; pass < 2; ++pass) {
        const int step = pass == 0 ? dx : dy;    // along the edge
        const int side = pass == 0 ? dy : dx;    // toward the inside
        int r = c;
        for (int n = 0; board[r] == -4 && n < limit; ++n) r += step;
        const int k = board[r];
        poseval[r] = static_cast<int16_t>(cval);
        // A value other than 0 is kept, so a base of 1 holds the danger off these inner squares.
        if (poseval[r + side] == 0 && k == 0) poseval[r + side] = static_cast<int16_t>(danger);
        if (poseval[r + dx + dy] == 0 && k == 0) poseval[r + dx + dy] = static_cast<int16_t>(danger);
        const int s = r + step;
        // An earlier corner's value stays where two corner walks meet.
        if (poseval[s] < cval) {
            poseval[s] = static_cast<int16_t>(danger);
            if (k != 0) {
                poseval[s] = 6;
                if (board[s] == k) poseval[s + step] = 6;
            }
        }
    }
}

void setalleval() {
    lowlimit = static_cast<int16_t>((nwhite + nblack) / 15 + 2);

    const int16_t base = (nempty - nwhite - nblack < 15) ? 1 : 0;
    for (int i = 1; i <= kTableEnd; ++i) poseval[i] = base;

    const int16_t edge = gamestage < 30 ? -1 : (gamestage < 50 ? 0 : 1);
    for (int x = 1; x <= boardx; ++x) {
        setposeval(x, 1, edge);
        setposeval(x, boardy, edge);
    }
    for (int y = 0; y <= boardy + 1; ++y) {
        setposeval(1, y, edge);
        setposeval(boardx, y, edge);
    }

    setcornval(1, 1, 1, bmult);
    setcornval(boardx, 1, -1, bmult);
    setcornval(1, boardy, 1, -bmult);
    setcornval(boardx, boardy, -1, -bmult);

    // The division truncates toward zero: 80 becomes 14 and -26 becomes -3.
    if (boardx < 6)
        for (int i = 1; i <= kTableEnd; ++i) poseval[i] = static_cast<int16_t>(poseval[i] / 6 + 1);

    // Comes before the neighbour deduction, which can still take an occupied square below 0.
    for (int i = 1; i <= kTableEnd; ++i)
        if (board[i] != 0 && poseval[i] < 0) poseval[i] = 0;

    for (int y = 1; y <= boardy; ++y)
        for (int x = 1; x <= boardx; ++x) {
            const int p = y * bmult + x;
            // With four empty neighbours at gamestage 20, n drops to 3 and the square loses 2.
            int n = vacantabout(p);
            if (gamestage < 30 && n > 0) --n;   // one empty neighbour is forgiven early on
            poseval[p] = static_cast<int16_t>(poseval[p] - vacval[n]);
        }
}

}  // namespace kx
