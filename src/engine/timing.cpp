#include "engine/timing.h"

#include "engine/search.h"
#include "platform/pc.h"

namespace kx {

int32_t starttime, targettime, targetticks, endtarg, zapticks;
int32_t xtime, ctime, secs, totaltime;
int16_t timermoves;
SearchHooks searchhooks = {};

static void shown(void (*hook)()) {
    if (hook) hook();
}

void movetargets() {
    // Worked out in 64 bits: the largest times per move would overflow 32.
    int64_t tt = timepermove;
    int64_t ticks = tt * 182 / 10;
    int64_t tenths = tt * 10;
    if (timemode && timermoves != 0 && timepermove != 0) {
        const int64_t saved = static_cast<int64_t>(timermoves) * timepermove - totaltime;
        tenths = 9 * static_cast<int64_t>(timepermove) + 2 * saved;
        if (tenths < 7 * static_cast<int64_t>(timepermove)) tenths = 7 * static_cast<int64_t>(timepermove);
        if (tenths > 17 * static_cast<int64_t>(timepermove)) tenths = 17 * static_cast<int64_t>(timepermove);
        ticks = tenths * 182 / 100;
        tt = tenths / 10;
    }
    targettime = static_cast<int32_t>(tt);
    targetticks = static_cast<int32_t>(ticks);
    endtarg = static_cast<int32_t>(static_cast<int64_t>(targettime) * 24);
    zapticks = static_cast<int32_t>(static_cast<int64_t>(targettime) * 46);
    // At one second a move, behind time, the target is under a second and
    // targettime rounds down to 0: that must not take the hard limit away
    // (a search without iterations would then have no limit at all). Keep
    // it in the same proportion to the target.
    if (zapticks == 0 && targetticks != 0) zapticks = static_cast<int32_t>(tenths * 46 / 10);
    shown(searchhooks.target);
}

void movetotals() {
    showtime();
    if (timepermove != 0) {
        totaltime += secs;
        timermoves = static_cast<int16_t>(timermoves + 1);
        shown(searchhooks.totals);
    }
}

void showtime() {
    ctime = pc::ticks() - starttime;
    secs = static_cast<int32_t>(static_cast<int64_t>(ctime) * 10 / 182);
    shown(searchhooks.time);
}

void showbest() { shown(searchhooks.best); }

void showthink() { shown(searchhooks.think); }

void showiq() {
    shown(searchhooks.iq);
    showtime();
}

void showtrace() { shown(searchhooks.trace); }

}  // namespace kx
