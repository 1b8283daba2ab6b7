// Time targets of a computer move and the progress display.
#pragma once
#include <cstdint>

namespace kx {

extern int32_t starttime, targettime, targetticks, endtarg, zapticks;
extern int32_t xtime, ctime, secs, totaltime;
extern int16_t timermoves;

// What the search shows and asks on the way: the engine neither draws nor
// reads keys. Handed down by the game at start; a hook left unset shows
// nothing, and without a key hook no key stops the search.
struct SearchHooks {
    void (*target)();   // the time target of this move (panel row 8)
    void (*totals)();   // the time used so far and the moves (row 9)
    void (*time)();     // the seconds this move has taken, secs (row 8)
    void (*best)();     // the best root move so far and the best line
    void (*think)();    // the root move just searched and the depth (rows 6, 7)
    void (*iq)();       // the budget of a new iteration (row 11)
    void (*trace)();    // the debug trace of a move at plies 1 and 2
    int (*key)();       // the key waiting between root moves, 0 for none
};
extern SearchHooks searchhooks;

void movetargets();   // start of a computer move: targets, shown on row 8
void movetotals();    // end of a computer move: time used, totals on row 9
void showtime();
void showbest();
void showthink();
void showiq();        // the budget line at the start of an iteration
void showtrace();     // debug trace after a move at plies 1 and 2

}  // namespace kx
