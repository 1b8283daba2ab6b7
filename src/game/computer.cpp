#include "game/computer.h"

#include "engine/book.h"
#include "engine/root.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "game/loop.h"
#include "game/panel.h"
#include "platform/pc.h"
#include "platform/place.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "ui/draw.h"
#include "ui/screens.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace kx {

namespace {

// Tests (x, y) for the side to move without playing it.
bool legalat(int x, int y) {
    // The range test comes first, since a column outside the board would index a square of another
    // row.
    if (x < 1 || x > boardx || y < 1 || y > boardy) return false;
    if (board[y * bmult + x] != 0) return false;
    cxpos = static_cast<int16_t>(x);
    cypos = static_cast<int16_t>(y);
    execmove = 0;
    tpos = static_cast<int16_t>(y * bmult + x);
    fevalpos();
    return islegal != 0;
}

// A search cut short by the hard time limit before its first root move was
// done leaves no move, although the side may have one; a pass would then be
// an illegal move in the record. Take the legal move with the best score.
void fallbackmove() {
    int16_t best = 0;
    bool found = false;
    for (int y = 1; y <= boardy; ++y) {
        for (int x = 1; x <= boardx; ++x) {
            if (!legalat(x, y)) continue;
            // ceval is seen from colour 1, so it is negated to rank moves of colour 2, while xeval
            // keeps the original sign. Among equal scores the first in row order stays.
            int16_t v = ccolor == 1 ? ceval : static_cast<int16_t>(-ceval);
            if (!found || v > best) {
                found = true;
                best = v;
                bxpos = static_cast<int16_t>(x);
                bypos = static_cast<int16_t>(y);
                xeval = ceval;
            }
        }
    }
}

}  // namespace

void execcomp() {
    if (!randflag) pc::seedrandom(1);
    // Auto-play keeps its own place, so the keys shown do not flicker.
    if (!automode) pc::setplace(pc::Place::think);
    movetargets();
    rootsetup();
    showpanel();   // the fresh counts, the computer's side to move
    gotoxy(1, 1);
    starttime = readtime();

    bool frombook = false;
    if (bookflag && ngame >= 0 && nbook > 0) {
        findbookmove();
        if (bookmove) {
            int x = bookmove & 31, y = bookmove / 32;
            tbestxmove[1] = static_cast<int16_t>(x);
            tbestymove[1] = static_cast<int16_t>(y);
            tbesteval[1] = 0;
            if (legalat(x, y)) {
                frombook = true;
            } else {
                // The search expects an empty best-move record at the root.
                tbestxmove[1] = tbestymove[1] = 0;
                glide();
                printwside("Bad Book!", 10);
            }
        }
    }

    if (!frombook) {
        bookmove = 0;
        compmove();
        iqcutoff = iqwas;
    }

    movetotals();

    if (debugflag) {
        click();
        hitspace();
        drawboard();
    }

    bxpos = tbestxmove[1];
    bypos = tbestymove[1];
    xeval = tbesteval[1];

    if (aborted == 1) {
        printwside("Move Aborted!", 6);
        ccolor = static_cast<int16_t>(3 - ccolor);
        automode = 0;
        click();
        return;
    }

    if (bxpos <= 0) fallbackmove();

    if (bxpos <= 0) {
        printwside("I pass", 5);
        ++npass;
        putpass();
    } else {
        printwside("I move ", 5);
        printpos(bxpos, bypos);
        if (frombook) {
            prints(" (Book.)");
        } else {
            printsi("= ", xeval);
        }
        cxpos = pxpos = bxpos;
        cypos = pypos = bypos;
        click();
        putpiece(bxpos, bypos, ccolor, 1);
    }

    printwside("", 6);
}

}  // namespace kx
