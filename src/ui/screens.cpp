// The start screen, the space-bar pause, the animated border of tiles and the
// two help pages.
#include "ui/screens.h"

#include "platform/pc.h"
#include "platform/place.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace kx {

namespace {

// Thirteen rows from the top of the start screen.
const char* const kNotice[] = {
    "                                 K E S T R I X",
    "",
    "                 Copyright (C) 2026 the KESTRIX developers",
    "",
    "   KESTRIX may be copied and shared freely, as often as you like, provided",
    "   that it is passed on unmodified and complete, with this notice in place.",
    "",
    "   No charge may be made for it beyond the cost of the copy itself. It comes",
    "   with no warranty of any kind: you use it at your own risk, and its",
    "   authors accept no liability for anything that comes of its use.",
    "",
    "   The rules of the game and the command keys: press F10 on the title screen.",
    "",
};

// Seventeen lines, from row 3; the tiles of the border frame them.
const char* const kRules[] = {
    "      Reversi is traditionally played on a board of 8 by 8 squares, with",
    "      A1 at the top left and H8 at the bottom right; here you may change",
    "      the size of the board, and the shape of its corners, as you like.",
    "      The object is to capture your opponent's pieces by sandwiching them",
    "      between two of your own in a diagonal, horizontal or vertical line.",
    "      For example, with your piece on C5 and the computer's on C4, a move",
    "      to C3 captures C4.  F1 shows the possible moves, and F3 runs an",
    "      automatic demonstration in which the computer plays both sides.",
    "        A move is legal only if it captures. A player who cannot move",
    "      must pass, with F1. When neither side can move the game is over,",
    "      and the larger score wins - unless you chose to play to lose, when",
    "      the smaller score wins.",
    "        Hint: take the corners, and early in the game keep your mobility",
    "      high and your score low.",
    "        Move the cursor with the keys around 5 on the numeric keypad or",
    "      with the cursor keys, and press Return to place your piece there;",
    "      or point at a square with the mouse and press the left button.",
};

// The heading takes row 3 and a blank row 4, so the sixteen lines of keys fill rows 5 to 20 and
// leave the prompt's row 22 clear.
const char kSummaryHead[] = "                  +   C O M M A N D   S U M M A R Y   +\n\n";

// Sixteen lines, one per group of keys.
const char* const kSummary[] = {
    "       ESC          leave the game and go back to the title screen",
    "       - and +      change the average response time in seconds (0 = easy)",
    "       F1           show the legal moves, or pass when there are none",
    "       F2           the computer plays the side to move",
    "       F3           auto-play: the computer plays on until you press ESC",
    "       F4           change the IQ (used only when the time is zero)",
    "       F5           two players on/off; stops replies while setting up",
    "       F7 and m     sound on and off; change the colours",
    "       Ctrl-B       best-line display on and off",
    "       u            undo a move; twice to get back to your own last move",
    "       s and l      save a game, load a game (you are asked for a name)",
    "       o            list the game's moves on the screen or the printer",
    "       r and v      replay the game; load a game file and replay it",
    "       c            change or enter the comment of the game",
    "       e k w b      set the cursor square empty, killed, white or black",
    "       x            exchange the side to move",
};

// Taking the table by reference lets the compiler supply its length, so lines can be added to a
// table without a count to keep in step; the screen rows below it still have to fit.
template <int N>
void printlines(const char* const (&lines)[N]) {
    for (const char* line : lines) {
        prints(line);
        prints("\n");
    }
}

void tile(int x, int y) {
    putat(x, y, pc::random() % 3);
}

}  // namespace

// With flag 0 this is just the notice and a wait for SPACE, and xgamode is left alone. Otherwise
// it returns only once a display mode has been picked and stored in xgamode.
void frontscreen(int flag) {
    clrcol(0x0A, 0);
    clrcol(0x0F, 25);
    gotoxy(1, 1);
    printlines(kNotice);
    if (!flag) {
        gotoxy(1, 23);
        hitspace();
        return;
    }
    gotoxy(1, 23);
    prints("(You can now hit SPACE for default VGA, or select CGA,EGA,VGA or TEXT modes)\n\n");
    prints("        Hit SPACE to continue.. (or type t,c,e,v)");
    click();
    pc::setplace(pc::Place::start);
    for (;;) {
        int k = getkey();
        // Folds lower case to upper, so 't' (0x74) becomes 'T' (0x54) and one list serves both.
        if (k > 0x60) k -= 0x20;
        const int i = inchr("TCEV ", k);
        if (i >= 0) {
            // The place in the list less one is the mode: T gives -1, C 0, E 1 and V 2. SPACE, at
            // place 4, is the default and gives 2 as well. The border routines take a negative
            // mode to mean that there are no tiles to draw.
            xgamode = static_cast<int16_t>(i == 4 ? 2 : i - 1);
            return;
        }
    }
}

// The prompt goes wherever the cursor stands, so callers place it first. No other key ends the
// wait, ESC included.
void hitspace() {
    click();
    prints("                    Hit SPACE to Continue.");
    pc::setplace(pc::Place::space);
    while (getkey() != 32) {
    }
}

// The frame is 26 tiles wide and 19 high. The corners belong to both loops, so they are drawn
// twice and the second random tile is the one that stays.
void showborder() {
    if (xgamode < 0) return;
    for (int x = 1; x <= 26; x++) {
        tile(x, 1);
        tile(x, 19);
    }
    for (int y = 1; y <= 19; y++) {
        tile(1, y);
        tile(26, y);
    }
}

// Changes one pair of facing tiles a call, which animates the border when called repeatedly. x
// falls in 2 to 25 and y in 2 to 18, so the corners are not touched. Both tiles of the pair get
// the same picture.
void show1border() {
    if (xgamode < 0) return;
    const int x = 2 + pc::random() % 24;
    const int y = 2 + pc::random() % 17;
    const int t = pc::random() % 3;
    // The place and tile are chosen beforehand, so that drawing follows closely on the start of
    // the retrace.
    syncfly();
    if (pc::random() & 1) {
        putat(x, 1, t);
        putat(x, 19, t);
    } else {
        putat(1, y, t);
        putat(26, y, t);
    }
}

// Two pages, each held until SPACE. There is no way out in between, so the initsprites(1) made
// here is always matched by the initsprites(0) at the end.
void helpscreen() {
    hardscroll(1);
    initsprites(1);
    getpal(14);
    // Seventeen lines from row 3 end on row 19, above the prompt on row 22.
    gotoxy(1, 3);
    printlines(kRules);
    showborder();
    getpal(15);
    gotoxy(6, 22);
    hitspace();

    hardscroll(1);
    getpal(14);
    gotoxy(1, 3);
    prints(kSummaryHead);
    getpal(2);
    printlines(kSummary);
    prints("\n\n");
    showborder();
    getpal(15);
    // The text has moved the cursor past this row, so it is set again for the prompt.
    gotoxy(6, 22);
    hitspace();
    initsprites(0);
}

}  // namespace kx
