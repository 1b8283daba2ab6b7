/*
 * Lays out a starting position in the shared board array from boardx, boardy, bmult and cornmode,
 * which must be set beforehand, and resets the game's counters.
 */
#include "rules/board.h"

#include "rules/record.h"

namespace kx {

void (*newboardhook)() = nullptr;
int16_t endsound = 1;
RulesHooks ruleshooks = {};

// Marks (x, y) and its mirror images: on 8 x 8, (2, 1) also takes (7, 1), (2, 8) and (7, 8).
void mirrorset(int x, int y) {
    const int mx = boardx + 1 - x;
    const int my = boardy + 1 - y;
    board[y * bmult + x] = -4;
    board[y * bmult + mx] = -4;
    board[my * bmult + x] = -4;
    board[my * bmult + mx] = -4;
}

void newboard() {
    ccolor = 2;
    if (newboardhook) newboardhook();
    fullgame = 1;
    ngame = 0;
    npass = 0;
    endsound = 1;

    for (int x = 1; x <= boardx; ++x) {
        board[x] = -4;
        board[(boardy + 1) * bmult + x] = -4;
        for (int y = 1; y <= boardy; ++y) board[y * bmult + x] = 0;
    }
    // Rows 0 and boardy + 1 are included to close the ring's corners, which the loop above leaves
    // out.
    for (int y = 0; y <= boardy + 1; ++y) {
        board[y * bmult] = -4;
        board[y * bmult + boardx + 1] = -4;
    }

    // The bits add up: cornmode 3 removes three squares at each corner.
    if (cornmode & 1) mirrorset(1, 1);
    if (cornmode & 2) {
        mirrorset(2, 1);
        mirrorset(1, 2);
    }
    if (cornmode & 4) mirrorset(2, 2);
    if (cornmode & 8) {
        mirrorset(3, 1);
        mirrorset(1, 3);
    }

    // Written after the shape: on small boards they replace removed squares.
    const int a = boardx / 2, b = boardy / 2;
    board[b * bmult + a] = 1;
    board[(b + 1) * bmult + a + 1] = 1;
    board[b * bmult + a + 1] = 2;
    board[(b + 1) * bmult + a] = 2;

    int n = 0;
    for (int y = 1; y <= boardy; ++y)
        for (int x = 1; x <= boardx; ++x)
            if (board[y * bmult + x] != -4) ++n;
    // Counts the four centre pieces too: 64 on a full 8 x 8 board.
    nempty = static_cast<int16_t>(n);
}

}  // namespace kx
