// Time targets of a computer move and the progress display.
#pragma once
#include <cstdint>

namespace kx {

extern int32_t starttime, targettime, targetticks, endtarg, zapticks;
extern int32_t xtime, ctime, secs, totaltime;
extern int16_t timermoves;

void movetargets();   // start of a computer move: targets, shown on row 8
void movetotals();    // end of a computer move: time used, totals on row 9
void showtime();
void showbest();
void showthink();
void showiq();        // the budget line at the start of an iteration
void showtrace();     // debug trace after a move at plies 1 and 2

}  // namespace kx
