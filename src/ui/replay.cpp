/*
 * Shows a recorded game step by step and flashes pieces as they are placed. replaystep names a
 * move and holds the replay until the player answers, its result telling the caller whether to go
 * on.
 */
#include "ui/replay.h"

#include "platform/place.h"
#include "state/board.h"
#include "state/shared.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace kx {

// colour must be 1 or 2, as 3 - colour swaps the two. The true colour is drawn last in each round,
// so it is what remains.
void flashpiece(int x, int y, int colour) {
    for (int i = 0; i < 5; ++i) {
        syncfly();
        bputat(x, y, 3 - colour);
        pause(1);
        syncfly();
        bputat(x, y, colour);
        pause(1);
    }
}

// The result rows claim nothing until the game loop finds the game over again.
void clearresult() {
    printwside("", 7);
    printwside("", 8);
}

void replayscreen() {
    clrvdu();
    if (boardx != 9 && boardx != 19) {
        gotoxy(1, 25);
        prints(gamenote);
        gotoxy(1, 1);
    }
}

void replayprompt() { printwside("Hit SPACE/ESC..    ", 18); }

bool replaystep(int x, int y) {
    printwside(":", 20);
    if (x)
        printpos(x, y);
    else
        prints("PASS");
    pc::setplace(pc::Place::replay);
    for (;;) {
        const int k = getkey();
        if (k == ' ') return true;
        if (k == 27) return false;
    }
}

}  // namespace kx
