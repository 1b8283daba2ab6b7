// The clocks: BIOS ticks at 18.2 Hz and the ~70 Hz frame clock behind port
// 3DAh, both from the backend's monotonic milliseconds, and the waits that
// yield the processor instead of spinning.
#include <algorithm>
#include <limits>

#include "platform/internal.h"
#include "platform/pc.h"

namespace pc {

namespace {
struct Readings {
    int64_t ms = std::numeric_limits<int64_t>::min();
    int64_t seg = -1;   // phase of the last 3DAh read
};
Readings last;

constexpr int64_t framehz = 70;
constexpr int64_t retraceshare = 100;   // per mille of a frame in retrace

// Frame phases: segment 2f is the retrace of frame f, 2f + 1 the rest of it.
int64_t segmentat(int64_t ms) {
    int64_t f = frameat(ms);
    return 2 * f + (ms * framehz - f * 1000 < retraceshare ? 0 : 1);
}

int64_t segmentstart(int64_t seg) {
    int64_t f = seg / 2;
    int64_t units = f * 1000 + (seg % 2 ? retraceshare : 0);
    return (units + framehz - 1) / framehz;
}

int64_t tickstart(int64_t t) { return (t * 10000 + 181) / 182; }
}  // namespace

int64_t nowms() {
    int64_t t = backend()->nowms();
    if (t < last.ms) t = last.ms;
    last.ms = t;
    return t;
}

int32_t ticks() { return static_cast<int32_t>(nowms() * 182 / 10000); }

int64_t frameat(int64_t ms) { return ms * framehz / 1000; }
int64_t framestart(int64_t frame) { return (frame * 1000 + framehz - 1) / framehz; }

void waituntil(int64_t ms) {
    for (;;) {
        int64_t now = nowms();
        if (now >= ms) return;
        presentifchanged();
        pump(static_cast<int>(std::min<int64_t>(ms - now, 1000)));
    }
}

void idleuntil(int32_t t) {
    int64_t now = nowms();
    int64_t target = tickstart(t);
    if (now >= target) return;
    presentifchanged();
    pump(static_cast<int>(std::min<int64_t>(target - now, 1000)));
}

void yieldframe() {
    int64_t now = nowms();
    int64_t next = std::min(framestart(frameat(now) + 1), tickstart(now * 182 / 10000 + 1));
    presentifchanged();
    pump(static_cast<int>(std::clamp<int64_t>(next - now, 1, 15)));
}

// A read in the same phase as the one before is a polling loop: sleep to the
// next change of phase and report it, even if the wake-up came late, so
// "wait while set, then while clear" sees every retrace and never spins.
uint8_t readstatus() {
    int64_t seg = segmentat(nowms());
    if (seg <= last.seg) {
        seg = last.seg + 1;
        waituntil(segmentstart(seg));
    }
    last.seg = seg;
    return seg % 2 == 0 ? 0x09 : 0x00;
}

// A new backend's clock may start again from 0.
void resetclock() { last = Readings{}; }

}  // namespace pc
