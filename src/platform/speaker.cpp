// The PC speaker: port 61h gates PIT channel 2, whose divisor comes through
// port 43h (mode) and port 42h (low byte, then high byte).
#include "platform/internal.h"
#include "platform/pc.h"

namespace pc {

namespace {
uint8_t port61 = 0;
int access = 3;       // 1 low byte only, 2 high byte only, 3 low then high
bool wanthigh = false;
int lowbyte = 0;
int divisor = 0;
int sounding = 0;     // what the backend plays now, 0 silence

void update() {
    int want = (port61 & 3) == 3 ? (divisor ? divisor : 0x10000) : 0;
    if (want == sounding) return;
    sounding = want;
    backend()->tone(want);
}
}  // namespace

void speakerwrite61(uint8_t value) {
    port61 = value;
    update();
}

uint8_t speakerread61() { return port61; }

void pitwrite43(uint8_t value) {
    if ((value >> 6) != 2) return;          // not channel 2
    int a = (value >> 4) & 3;
    if (a == 0) return;                     // counter latch: nothing to load
    access = a;
    wanthigh = false;
}

void pitwrite42(uint8_t value) {
    if (access == 1) {
        divisor = value;
    } else if (access == 2) {
        divisor = value << 8;
    } else if (!wanthigh) {
        lowbyte = value;
        wanthigh = true;
        return;
    } else {
        divisor = lowbyte | (value << 8);
        wanthigh = false;
    }
    update();
}

int speakerdivisor() { return divisor; }
bool speakeron() { return sounding != 0; }

}  // namespace pc
