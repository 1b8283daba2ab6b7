/*
 * Turns the time setting into limits for the search and shows its progress on the text screen.
 * movetargets sets a soft target, a longer one for decided games and a hard limit, which postmove
 * and compmove compare with the clock. movetotals adds up the seconds used, and the next
 * movetargets spends or recovers the difference. The show routines only print the search's current
 * globals, so they must run before the next move changes them.
 */
#include "engine/timing.h"

#include "engine/movelist.h"
#include "engine/search.h"
#include "rules/moves.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace kx {

// targettime, secs and totaltime are in seconds, the others in clock ticks, 18.2 to the second.
int32_t starttime, targettime, targetticks, endtarg, zapticks;
int32_t xtime, ctime, secs, totaltime;
int16_t timermoves;

void movetargets() {
    // Worked out in 64 bits: the largest times per move would overflow 32.
    int64_t tt = timepermove;
    int64_t ticks = tt * 182 / 10;
    int64_t tenths = tt * 10;
    if (timemode && timermoves != 0 && timepermove != 0) {
        // After 10 moves at 5 seconds with 40 used, saved is 10 and tenths is 45 + 20 = 65, or 118
        // ticks. The limits keep the result between 0.7 and 1.7 times the setting.
        const int64_t saved = static_cast<int64_t>(timermoves) * timepermove - totaltime;
        tenths = 9 * static_cast<int64_t>(timepermove) + 2 * saved;
        if (tenths < 7 * static_cast<int64_t>(timepermove)) tenths = 7 * static_cast<int64_t>(timepermove);
        if (tenths > 17 * static_cast<int64_t>(timepermove)) tenths = 17 * static_cast<int64_t>(timepermove);
        ticks = tenths * 182 / 100;
        tt = tenths / 10;
    }
    targettime = static_cast<int32_t>(tt);
    targetticks = static_cast<int32_t>(ticks);
    if (targetticks != 0) {
        getpal(10);
        printwside("            (", 8);
        printl(targettime);
        prints(")");
        getpal(14);
    } else {
        printwside("", 8);
    }
    // For 5 seconds the target is 91 ticks, this one 120 and the hard limit 230. A time of 0
    // leaves zapticks at 0, which compmove takes as no limit.
    endtarg = static_cast<int32_t>(static_cast<int64_t>(targettime) * 24);
    zapticks = static_cast<int32_t>(static_cast<int64_t>(targettime) * 46);
    // At one second a move, behind time, the target is under a second and
    // targettime rounds down to 0: that must not take the hard limit away
    // (a search without iterations would then have no limit at all). Keep
    // it in the same proportion to the target.
    if (zapticks == 0 && targetticks != 0) zapticks = static_cast<int32_t>(tenths * 46 / 10);
}

void movetotals() {
    // Runs first because it brings secs up to date for the total.
    showtime();
    if (timepermove != 0) {
        totaltime += secs;
        timermoves = static_cast<int16_t>(timermoves + 1);
        getpal(11);
        printwside("(", 9);
        printl(totaltime);
        prints(" Secs/");
        printi(timermoves);
        prints(" Mov)");
        getpal(14);
    }
}

void showtime() {
    ctime = readtime() - starttime;
    // Rounds down: 91 ticks show as 5 seconds, 90 as 4.
    secs = static_cast<int32_t>(static_cast<int64_t>(ctime) * 10 / 182);
    gotoxy(60, 8);
    prints("Sec : ");
    printl(secs);
    prints("  ");
}

void showbest() {
    printwside("Best.. ", 5);
    printpos(cxpos, cypos);
    prints("= ");
    printi(xeval);
    if (bestflag != 0) {
        gotoxy(1, 25);
        prints("Best Line :");
        int c = 1;
        for (; c < bestflag && bestline[1][c] > 0; ++c) {
            const int code = bestline[1][c];
            if (code == 1)
                prints("-- ");
            else
                printpos(code % 32, code / 32);
        }
        // Blanks the rest of a longer line printed earlier.
        for (; c < bestflag; ++c) prints("   ");
    }
}

void showthink() {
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

void showiq() {
    gotoxy(60, 11);
    prints("IQ:");
    printi(iqcutoff);
    prints(" ");
    showtime();
}

void showtrace() {
    printi(cply);
    prints(":");
    printpos(cxpos, cypos);
    prints(",");
    // The reply is what the last scan one ply down left in the tables.
    printpos(tbestxmove[cply + 1], tbestymove[cply + 1]);
    prints("=  ");
    printi(xeval);
    prints("   ");
    // Ply 2 entries run on until their root move ends the line.
    if (cply == 1) prints("\n");
}

}  // namespace kx
