/*
 * Drives the speaker through its ports and times things by the tick clock or the screen's retrace.
 * testfly finds out whether the retrace bit changes at all, and syncfly relies on its answer in
 * anyfly to avoid waiting for ever. Tones last a number of retraces, so without them a tone has
 * almost no length.
 */
#include "ui/sound.h"

#include "platform/pc.h"

namespace kx {

int16_t soundflag = 1;
int16_t anyfly = 1;
int16_t savesound = 0;

namespace {
constexpr uint16_t status = 0x3DA;
constexpr uint8_t retrace = 0x08;
}  // namespace

int32_t readtime() { return pc::ticks(); }

void pause(int16_t n) {
    int32_t until = static_cast<int32_t>(static_cast<uint32_t>(readtime()) + static_cast<uint32_t>(n));
    if (pc::fastwaits) return;
    while (readtime() < until) pc::idleuntil(until);
}

void testfly() {
    int32_t limit = readtime() + 3;
    int kept = pc::inp(status) & retrace;
    for (;;) {
        if (readtime() >= limit) {
            anyfly = 0;
            return;
        }
        if ((pc::inp(status) & retrace) != kept) return;
    }
}

void syncfly() {
    if (!anyfly || pc::fastwaits) return;
    // First lets a retrace in progress finish, then waits for the next to begin, so each call
    // returns at a start.
    while (pc::inp(status) & retrace) {
    }
    while (!(pc::inp(status) & retrace)) {
    }
}

// Calls must pair with soundoff and not nest: a second soundon would save the port with the
// speaker bits already set.
void soundon() {
    savesound = pc::inp(0x61);
    if (soundflag) pc::outp(0x61, static_cast<uint8_t>(savesound | 3));
}

void soundoff() { pc::outp(0x61, static_cast<uint8_t>(savesound)); }

void setfreq(int f) {
    // Callers keep f within 21..65535 so the divisor fits 16 bits; clamp
    // anything else rather than divide by zero or wrap.
    int32_t d = f > 0 ? 1331000 / f : 65535;
    if (d > 65535) d = 65535;
    // Selects timer channel 2, which takes the low byte before the high. For f 500 the divisor is
    // 2662, or 0x0A66, sent as 0x66 then 0x0A.
    pc::outp(0x43, 0xB6);
    pc::outp(0x42, static_cast<uint8_t>(d & 0xFF));
    pc::outp(0x42, static_cast<uint8_t>(d >> 8));
}

void soundit(int f, int n) {
    setfreq(f);
    soundon();
    for (int i = 0; i < n; ++i) syncfly();
    soundoff();
}

void click() {
    soundit(500, 1);
    soundit(1000, 1);
    soundit(750, 1);
}

void glide() {
    if (!anyfly) {
        click();
        return;
    }
    soundon();
    for (int f = 50; f < 2000; f += 90) {
        setfreq(f);
        syncfly();
    }
    soundoff();
}

}  // namespace kx
