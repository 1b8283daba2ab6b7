// The PC speaker: port 61h gates PIT channel 2, whose divisor comes through
// port 43h (mode) and port 42h (low byte, then high byte).
#include "platform/internal.h"
#include "platform/pc.h"

namespace pc {

namespace {
struct Channel {
    uint8_t port61 = 0;
    int access = 3;       // 1 low byte only, 2 high byte only, 3 low then high
    bool wanthigh = false;
    int lowbyte = 0;
    int divisor = 0;
    int sounding = 0;     // what the backend plays now, 0 silence
};
Channel ch;

void update() {
    int want = (ch.port61 & 3) == 3 ? (ch.divisor ? ch.divisor : 0x10000) : 0;
    if (want == ch.sounding) return;
    ch.sounding = want;
    backend()->tone(want);
}
}  // namespace

void speakerwrite61(uint8_t value) {
    ch.port61 = value;
    update();
}

uint8_t speakerread61() { return ch.port61; }

void pitwrite43(uint8_t value) {
    if ((value >> 6) != 2) return;          // not channel 2
    int a = (value >> 4) & 3;
    if (a == 0) return;                     // counter latch: nothing to load
    ch.access = a;
    ch.wanthigh = false;
}

void pitwrite42(uint8_t value) {
    if (ch.access == 1) {
        ch.divisor = value;
    } else if (ch.access == 2) {
        ch.divisor = value << 8;
    } else if (!ch.wanthigh) {
        ch.lowbyte = value;
        ch.wanthigh = true;
        return;
    } else {
        ch.divisor = ch.lowbyte | (value << 8);
        ch.wanthigh = false;
    }
    update();
}

int speakerdivisor() { return ch.divisor; }
bool speakeron() { return ch.sounding != 0; }

void resetspeaker() {
    if (ch.sounding) backend()->tone(0);
    ch = Channel{};
}

}  // namespace pc
