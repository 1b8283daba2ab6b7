#include "game/panel.h"

#include "engine/root.h"
#include "engine/search.h"
#include "game/loop.h"
#include "game/start.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace kx {

static int numlen(int32_t v) {
    int n = v < 0 ? 2 : 1;
    for (int64_t a = v < 0 ? -int64_t{v} : v; a >= 10; a /= 10) ++n;
    return n;
}

// Spaces after a number written over in place, at least `least` of them and
// enough to fill `width` cells: a value shorter by several digits than the
// one shown before (the IQ wrapping from 145 to 0, the counts after an undo)
// leaves nothing of it.
static void pad(int written, int least, int width) {
    for (int i = 0; i < least || written + i < width; ++i) printc(' ');
}

void countpieces() {
    countboard();
    showpanel();
}

void showpanel() {
    getpal(11);
    printside(" K E S T R I X", 1);
    getpal(5);
    printside("(c) KESTRIX authors", 3);
    getpal(10);
    gotoxy(60, 11);
    printsi("IQ:", iqcutoff);
    pad(3 + numlen(iqcutoff), 1, 10);
    gotoxy(60, 12);
    prints("Time:");
    printl(timepermove);
    prints(" (+/-)");
    pad(11 + numlen(timepermove), 2, 19);
    gotoxy(60, 14);
    printsi("# White:", nwhite);
    pad(8 + numlen(nwhite), 1, 12);
    gotoxy(60, 16);
    printsi("# Black:", nblack);
    pad(8 + numlen(nblack), 1, 12);
    printside("F1  for SHOW/PASS.", 22);
    printside("F10 for HELP.", 23);
    getpal(11);
    if (losemode) printside("Play to lose!", 19);
    printwside(twoplaymode ? "Two Player!" : "", 21);
    getpal(15);
    printside(ccolor == 1 ? "WHITE move." : "BLACK move.", 18);
    getpal(14);
}

void gameover() {
    int d = nwhite - nblack;
    if (losemode) d = -d;
    getpal(12);
    printside(d > 0 ? "White wins!" : (d < 0 ? "Black wins!" : "Its a draw!"), 7);
    printwside("Hit ESC..", 8);
    if (endsound) glide();
    endsound = 0;
    getpal(14);
}

}  // namespace kx
