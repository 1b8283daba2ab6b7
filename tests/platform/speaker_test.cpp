/*
 * Programs the emulated timer and speaker through their ports and checks the gate, the divisor and
 * the log of tones. The divisor goes in through 43h and 42h, port 61h switches the sound, and the
 * headless clock supplies the times.
 */
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/pc.h"

namespace {

// B6h selects timer channel 2, low byte then high byte, square wave. For 1331 (0533h) the bytes
// are 33h, then 05h.
void load(int divisor) {
    pc::outp(0x43, 0xB6);
    pc::outp(0x42, static_cast<uint8_t>(divisor & 0xFF));
    pc::outp(0x42, static_cast<uint8_t>(divisor >> 8));
}

// Only bits 0 and 1 matter to the sound: 33h sounds, 30h does not. The port still reads back the
// whole byte.
TEST(Speaker, SoundsOnlyWhileBothGateBitsAreSet) {
    pc::Headless h;
    load(1331);
    EXPECT_EQ(pc::speakerdivisor(), 1331);
    const struct { uint8_t port61; bool on; } steps[] = {
        {0x01, false}, {0x02, false}, {0x03, true}, {0x30, false}, {0x33, true}, {0x00, false},
    };
    for (const auto& s : steps) {
        pc::outp(0x61, s.port61);
        EXPECT_EQ(pc::speakeron(), s.on) << int(s.port61);
        EXPECT_EQ(pc::inp(0x61), s.port61);
    }
}

// The gate opens at 10, the divisor changes at 24 and the gate closes at 38, giving two tones that
// meet at 24.
TEST(Speaker, LogsEachToneWithItsTimes) {
    pc::Headless h;
    load(2662);
    h.advance(10);
    pc::outp(0x61, 3);
    h.advance(14);
    load(1331);         // a new divisor while sounding changes the pitch
    h.advance(14);
    pc::outp(0x61, 0);
    ASSERT_EQ(h.tones().size(), 2u);
    EXPECT_EQ(h.tones()[0].divisor, 2662);
    EXPECT_EQ(h.tones()[0].startms, 10);
    EXPECT_EQ(h.tones()[0].endms, 24);
    EXPECT_EQ(h.tones()[1].divisor, 1331);
    EXPECT_EQ(h.tones()[1].startms, 24);
    EXPECT_EQ(h.tones()[1].endms, 38);
}

TEST(Speaker, DivisorBytesComeLowThenHigh) {
    pc::Headless h;
    pc::outp(0x43, 0xB6);
    pc::outp(0x42, 0x33);
    EXPECT_EQ(pc::speakerdivisor(), 0);   // not loaded until the high byte
    pc::outp(0x42, 0x05);
    EXPECT_EQ(pc::speakerdivisor(), 0x0533);
    pc::outp(0x43, 0xB6);                 // a mode write starts over at the low byte
    pc::outp(0x42, 0x10);
    pc::outp(0x42, 0x00);
    EXPECT_EQ(pc::speakerdivisor(), 0x0010);
}

TEST(Speaker, BellBeepsBrieflyAndLeavesTheCursor) {
    pc::Headless h;
    pc::setmode(0x03);
    pc::setcursor(4, 4);
    pc::teletype(7, 15);
    ASSERT_EQ(h.tones().size(), 1u);
    // The clock is never advanced here, so the bell must take up the time itself.
    EXPECT_GT(h.tones()[0].endms - h.tones()[0].startms, 50);
    EXPECT_FALSE(pc::speakeron());
    int col, row;
    pc::getcursor(col, row);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(pc::textat(4, 4), ' ');
}

}  // namespace
