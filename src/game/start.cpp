// Program start, the title screen with its set-up keys, and the top-level loop.
#include "game/start.h"

#include "engine/movelist.h"
#include "engine/timing.h"
#include "game/loop.h"
#include "platform/pc.h"
#include "platform/place.h"
#include "rules/board.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/progress.h"
#include "ui/replay.h"
#include "ui/screens.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace kx {

// Outlives game(), so that main can see which key ended it.
int16_t cmdkey = 0;
int16_t textfallback = 0;

namespace {

const char kTitle[] = "+     K E S T R I X     +\n";
const char kVariant[] = "(Zembranova Variant)";
const char kCredit[] = "Written by the KESTRIX developers, 2026";
const char kCopyright[] = "                 Copyright (C) 2026 the KESTRIX developers";

const char* const kIntro[] = {
    "          KESTRIX is the game of Reversi in hundreds of variations.",
    "          Press F10 for help, now or at any time during play.",
    "",
    "          Here F1 chooses the shape of the board's corners, '+' and '-'",
    "          change the size of the board, and F2 switches between playing",
    "          to win and playing to lose.",
    "",
    "          During play the digits around '5' on the numeric keypad move",
    "          the cursor and RETURN places a piece. With a mouse, the left",
    "          button moves and the right button opens the menu. ESC leaves",
    "          a game and brings you back to this screen.",
};

const char kPlayLine[] = "                        Hit SPACE to play, ESC to Exit.";
const char kFallback[] = "Graphics modes need a window: playing in text mode.";

// Draws the whole title page; titlescreen calls it again after the help pages have replaced it.
void buildtitle() {
    hardscroll(1);
    initsprites(1);
    gotoxy(27, 3);
    getpal(15);
    prints(kTitle);
    if (cornmode == 3) {
        gotoxy(30, 4);
        getpal(2);
        prints(kVariant);
    }
    getpal(14);
    gotoxy(1, 6);
    prints(kCopyright);
    getpal(10);
    gotoxy(1, 8);
    for (const char* line : kIntro) {
        prints(line);
        prints("\n");
    }
    getpal(15);
    gotoxy(1, 20);
    prints(kPlayLine);
    getpal(11);
    if (textfallback) {
        gotoxy(15, 24);
        prints(kFallback);
    }
    glide();
    showmodes();
    showborder();
    hardscroll(0);
}

}  // namespace

// Besides printing the settings this derives the board's shape from boardx: the board is square,
// and a stored row has two extra cells, so size 8 gives a bmult of 10. It must run after a change
// of boardx and before the new game; buildtitle calls it too, so the values are set even if SPACE
// is the first key.
void showmodes() {
    boardy = boardx;
    bmult = static_cast<int16_t>(boardx + 2);
    gotoxy(7, 22);
    prints("Corner Shape: ");
    printi(cornmode);
    prints("  (F1)   Board Size: ");
    printi(boardx);
    prints("  (+/-)   ");
    prints(losemode ? "Play to lose! (F2) " : "Play to win.  (F2) ");
}

// Leaves its result in inkey: 32 to play, 27 to exit or 3 to break off. The other keys change
// settings or show a page, and the wait goes on.
void titlescreen() {
    // The clock bit is 0 or 2, so 99 makes the first pass draw the border at once.
    int32_t phase = 99;
    buildtitle();
    for (;;) {
        const int32_t bit = readtime() & 2;
        if (bit != phase) {
            phase = bit;
            show1border();
        }
        // Again on every pass: the help pages wait somewhere else.
        pc::setplace(pc::Place::title);
        inkey = static_cast<int16_t>(getkey());
        if (inkey == 3) return;
        if (inkey == '!') {
            gotoxy(22, 4);
            prints(kCredit);
        }
        if (inkey == 60) losemode = static_cast<int16_t>(1 - losemode);
        // The mask keeps the shape in 0 to 15: after 15 comes 0.
        if (inkey == 59) cornmode = static_cast<int16_t>((cornmode + 1) & 15);
        if (inkey == 68) {
            helpscreen();
            buildtitle();
        }
        // Sizes run from 4 to 19. The largest gives a bmult of 21 and a last square at index 19 *
        // 21 + 19 = 418, well inside the 1000 entries of gmoves.
        if (inkey == '-' && boardx > 4) boardx--;
        if (inkey == '+' && boardx < 19) boardx++;
        if (inkey) showmodes();
        if (inkey == 32 || inkey == 27) {
            initsprites(0);
            return;
        }
    }
}

// A new board (a new game, a load, an undo, a replay) starts the clock's
// totals and auto-play afresh; the rules below know neither.
static void freshboard() {
    totaltime = 0;
    timermoves = 0;
    automode = 0;
}

// Connects the rules and the search to the screen, sound and keyboard through function pointers,
// so that they can report a move or poll a key without including the user interface. main calls it
// before anything else.
void hookfloors() {
    newboardhook = freshboard;
    ruleshooks = {
        .piece = bputat,
        .flash = flashpiece,
        .board = drawboard,
        .click = click,
        .rebuilt = clearresult,
        .replay = replayscreen,
        .prompt = replayprompt,
        .step = replaystep,
    };
    searchhooks = {
        .target = drawtarget,
        .totals = drawtotals,
        .time = drawtime,
        .best = drawbest,
        .think = drawthink,
        .iq = drawiq,
        .trace = drawtrace,
        .key = pollkey,
    };
}

// Returns the screen to mode 3 before the process ends, as main does on its own ways out.
void breakexit() {
    graphmode(3);
    pc::quit(0);
}

// Sets up the program once, then alternates between the title screen and a game until the player
// exits. A game left in the usual way comes back to the title.
void main() {
    hookfloors();
    testfly();
    pc::seedrandom(static_cast<uint32_t>(readtime() & 0x7FFF));
    // Points the move lists at their arrays before a game can use them.
    mvx = xmvx;
    mvy = xmvy;
    mveval = xmveval;
    mvflip = xmvflip;
    frontscreen(1);
    // The terminal shows text only: a graphics mode chosen there is played as text.
    if (xgamode >= 0 && pc::backend() && !pc::backend()->hasgraphics()) {
        xgamode = -1;
        textfallback = 1;
    }
    // Comes after the fallback above, so that it covers that case too. With mouseflag at 0 the
    // game loop neither sets up nor polls the mouse.
    if (xgamode < 0) mouseflag = 0;
    initsprites(0);
    clrvdu();
    for (;;) {
        titlescreen();
        if (inkey == 3) {
            graphmode(3);
            return;
        }
        if (inkey == 27) {
            graphmode(3);
            clrcol(14, 0);
            return;
        }
        game();
        // Only Ctrl-C leaves 3 in cmdkey and ends the program from inside a game; Escape or the
        // menu's quit goes round to the title again.
        if (cmdkey == 3) {
            graphmode(3);
            return;
        }
    }
}

}  // namespace kx
