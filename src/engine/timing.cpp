#include "engine/timing.h"

namespace kx {

int32_t starttime, targettime, targetticks, endtarg, zapticks;
int32_t xtime, ctime, secs, totaltime;
int16_t timermoves;

void movetargets() {}
void movetotals() {}
void showtime() {}
void showbest() {}
void showthink() {}
void showiq() {}
void showtrace() {}

}  // namespace kx
