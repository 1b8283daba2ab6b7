#include "rules/record.h"

#include "rules/board.h"
#include "rules/moves.h"

namespace kx {

int16_t mgame[kRecordSize];
int16_t ngame = 0;
int16_t fullgame = 1;
int16_t initbrd[1000];
int16_t initcolor = 2;
int16_t npass = 0;
int16_t tgame, tfull, xgame;

// A full record (kRecordSize - 1 entries). Moves alone never fill it: a
// record starts on a board with at most 361 empty squares and each move fills
// one, and while the game goes on at most one pass lies between two moves (a
// side passes only when it has no move, and two passes in a row end the
// game). Only the passes made after the end fill it, so a pass on a full
// record is not written: the game still passes and npass still counts it.
// Should a move come on a full record all the same, the passes are dropped
// to make room (a replay drops them too), so the record still replays to the
// board on the screen.
static bool recordfull() { return ngame >= kRecordSize - 1; }

static void droppasses() {
    int n = 0;
    for (int i = 1; i <= ngame; ++i)
        if (mgame[i] & 1023) mgame[++n] = mgame[i];
    ngame = static_cast<int16_t>(n);
}

void putpiece(int x, int y, int colour, int show) {
    // The square must be a playable empty square of this board: a damaged
    // file can hold anything, and the move test itself looks at neither.
    islegal = 0;
    if (x < 1 || x > boardx || y < 1 || y > boardy || x != cxpos || y != cypos) return;
    if (colour != ccolor || (colour != 1 && colour != 2)) return;
    if (board[y * bmult + x] != 0) return;
    if (recordfull()) {
        droppasses();
        if (recordfull()) return;
    }

    execmove = static_cast<int16_t>(show + 1);
    tpos = static_cast<int16_t>(cypos * bmult + cxpos);
    fevalpos();
    if (!islegal) return;

    npass = 0;
    board[y * bmult + x] = static_cast<int16_t>(colour);
    tpos = static_cast<int16_t>(y * bmult + x);
    ++ngame;
    mgame[ngame] = static_cast<int16_t>(x + 32 * y + 1024 * ccolor);

    if (show && ruleshooks.flash) ruleshooks.flash(x, y, colour);
}

void putpass() {
    if (recordfull()) return;
    ++ngame;
    mgame[ngame] = static_cast<int16_t>(1024 * ccolor);
}

void saveinitbrd() {
    const int n = bmult * bmult;
    for (int i = 0; i <= n; ++i) initbrd[i] = board[i];
}

// What the replay shows goes up through the hooks; unset, nothing is drawn.
static void drawn(void (*hook)()) {
    if (hook) hook();
}

void replaygame(int show) {
    tgame = ngame;
    if (tgame > kRecordSize - 1) tgame = kRecordSize - 1;
    tfull = fullgame;
    newboard();
    fullgame = tfull;
    // A rebuilt game is no longer over: the result rows claim nothing until
    // the game loop finds it over again.
    drawn(ruleshooks.rebuilt);
    if (!fullgame) {
        const int n = bmult * bmult;
        for (int i = 0; i < n; ++i) board[i] = initbrd[i];
        ccolor = initcolor;
    }
    if (tgame <= 0) return;

    if (show) drawn(ruleshooks.replay);

    int16_t tomove = ccolor;   // side to move after the entries played so far
    for (xgame = 1; xgame <= tgame; ++xgame) {
        if (show) {
            drawn(ruleshooks.board);
            drawn(ruleshooks.prompt);
        }
        const int16_t entry = mgame[xgame];
        ccolor = static_cast<int16_t>(entry / 1024);
        cypos = static_cast<int16_t>((entry / 32) & 31);
        cxpos = static_cast<int16_t>(entry & 31);
        if (ccolor != 1 && ccolor != 2) {
            // A damaged entry names no side: stop here like at an illegal move.
            ccolor = tomove;
            drawn(ruleshooks.click);
            return;
        }
        if (show && ruleshooks.step && !ruleshooks.step(cxpos, cypos)) return;
        if (cxpos) {
            putpiece(cxpos, cypos, ccolor, 0);
            if (!islegal) {
                drawn(ruleshooks.click);
                return;
            }
        }
        tomove = static_cast<int16_t>(3 - ccolor);
    }
    if (show) drawn(ruleshooks.board);
    ccolor = static_cast<int16_t>(3 - ccolor);
}

void undomove() {
    if (ngame <= 0) return;
    --ngame;
    replaygame(0);
    drawn(ruleshooks.board);
}

}  // namespace kx
