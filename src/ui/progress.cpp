/*
 * Prints the search's shared counters and best moves at fixed places on the text screen, keeping
 * no state of its own. The routines only read the engine's variables, so what appears is whatever
 * the search last stored there. The time target and the running seconds share row 8, and the one
 * drawn later shows. pollkey is the one that writes, into the shared inkey.
 */
#include "ui/progress.h"

#include "engine/movelist.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "platform/pc.h"
#include "rules/moves.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace kx {

void drawtarget() {
    if (targetticks != 0) {
        getpal(10);
        printwside("            (", 8);
        printl(targettime);
        prints(")");
        getpal(14);
    } else {
        printwside("", 8);
    }
}

void drawtotals() {
    getpal(11);
    printwside("(", 9);
    printl(totaltime);
    prints(" Secs/");
    printi(timermoves);
    prints(" Mov)");
    getpal(14);
}

void drawtime() {
    gotoxy(60, 8);
    prints("Sec : ");
    printl(secs);
    prints("  ");
}

void drawbest() {
    printwside("Best.. ", 5);
    printpos(cxpos, cypos);
    prints("= ");
    printi(xeval);
    if (bestflag != 0) {
        gotoxy(1, 25);
        prints("Best Line :");
        int c = 1;
        // An entry of 0 or less ends the line early. Code 1 is a pass; otherwise x is the
        // remainder and y the quotient by 32, so 100 is x 4, y 3.
        for (; c < bestflag && bestline[1][c] > 0; ++c) {
            const int code = bestline[1][c];
            if (code == 1)
                prints("-- ");
            else
                printpos(code % 32, code / 32);
        }
        // The unused places are blanked, three columns each like the pass mark.
        for (; c < bestflag; ++c) prints("   ");
    }
}

void drawthink() {
    gotoxy(60, 6);
    printi(cmove);
    prints(":");
    printpos(cxpos, cypos);
    prints("= ");
    printi(xeval);
    prints("     ");
    gotoxy(60, 7);
    prints("Depth = ");
    printi(maxply);
    prints(" ");
}

void drawiq() {
    gotoxy(60, 11);
    prints("IQ:");
    printi(iqcutoff);
    prints(" ");
}

void drawtrace() {
    printi(cply);
    prints(":");
    printpos(cxpos, cypos);
    prints(",");
    printpos(tbestxmove[cply + 1], tbestymove[cply + 1]);
    prints("=  ");
    printi(xeval);
    prints("   ");
    // Only ply 1 ends the line, so deeper entries run on along it.
    if (cply == 1) prints("\n");
}

int pollkey() {
    inkey = static_cast<int16_t>(pc::getkeynow());
    return inkey;
}

}  // namespace kx
