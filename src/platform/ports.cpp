// The I/O ports the game programs: EGA sequencer and graphics controller,
// input status, speaker control and PIT channel 2.
#include "platform/internal.h"
#include "platform/pc.h"

namespace pc {

namespace {
struct Indexes {
    uint8_t seq = 0;   // sequencer, 3C4h
    uint8_t gc = 0;    // graphics controller, 3CEh
};
Indexes regs;
}  // namespace

void outp(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C4: regs.seq = value; break;
    case 0x3C5:
        if (regs.seq == 2) mapmask = value & 0x0F;
        break;
    case 0x3CE: regs.gc = value; break;
    case 0x3CF:
        if (regs.gc == 0) setreset = value & 0x0F;
        else if (regs.gc == 1) enablesr = value & 0x0F;
        break;
    case 0x61: speakerwrite61(value); break;
    case 0x43: pitwrite43(value); break;
    case 0x42: pitwrite42(value); break;
    default: break;
    }
}

void outpw(uint16_t port, uint16_t value) {
    outp(port, static_cast<uint8_t>(value & 0xFF));
    outp(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t inp(uint16_t port) {
    switch (port) {
    case 0x3C4: return regs.seq;
    case 0x3C5: return regs.seq == 2 ? mapmask : 0;
    case 0x3CE: return regs.gc;
    case 0x3CF: return regs.gc == 0 ? setreset : regs.gc == 1 ? enablesr : 0;
    case 0x3DA: return readstatus();
    case 0x61: return speakerread61();
    default: return 0xFF;   // nothing answers on an unused port
    }
}

void resetports() { regs = Indexes{}; }

}  // namespace pc
