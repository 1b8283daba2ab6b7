/*
 * Drives the emulated mouse services through `pc::mouse` on a headless machine, whose input and
 * clock the tests control. A function number goes in, and results come back in the three reference
 * arguments; pointer visibility is read separately.
 */
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/pc.h"

namespace {

void call(int f) {
    int bx = 0, cx = 0, dx = 0;
    pc::mouse(f, bx, cx, dx);
}

// Showing stops at a ceiling but hiding keeps counting. In "0122" two hides follow one show, so
// "01221" is still hidden and only "012211" shows again.
TEST(MouseDriver, VisibilityCounterNeverRisesAboveShown) {
    pc::Headless h;
    const struct { const char* calls; bool visible; } cases[] = {
        {"0", false}, {"01", true}, {"011", true}, {"0112", false},
        {"0122", false}, {"01221", false}, {"012211", true}, {"0110", false},
    };
    for (const auto& c : cases) {
        for (const char* p = c.calls; *p; ++p) call(*p - '0');
        EXPECT_EQ(pc::pointervisible(), c.visible) << c.calls;
    }
}

TEST(MouseDriver, PositionInTheModesPixels) {
    pc::Headless h;
    int bx, cx, dx;
    pc::mouse(0, bx, cx, dx);
    EXPECT_EQ(bx, 2);
    const struct { int mode, x, y, wantx, wanty; } cases[] = {
        {0x10, 100, 340, 100, 340}, {0x10, 700, 400, 639, 349}, {0x06, 639, 340, 639, 199}, {0x06, -5, -1, 0, 0},
    };
    for (const auto& c : cases) {
        pc::setmode(c.mode);
        h.mouse(1, c.x, c.y);
        while (!h.scriptdone()) pc::mouse(3, bx, cx, dx);
        // The loop above polls until the scripted event has been consumed; this further poll gives
        // the values checked.
        pc::mouse(3, bx, cx, dx);
        EXPECT_EQ(bx, 1);
        EXPECT_EQ(cx, c.wantx);
        EXPECT_EQ(dx, c.wanty);
    }
}

TEST(MouseDriver, NoPointingDeviceMeansNoButtonsAndNoPointer) {
    pc::Headless h;
    h.setpointer(false);
    h.mouse(3, 10, 10, 0);
    // The nines prove that the call itself writes the zero.
    int bx = 9, cx = 9, dx = 9;
    pc::mouse(0, bx, cx, dx);
    EXPECT_EQ(bx, 0);
    call(1);
    EXPECT_FALSE(pc::pointervisible());
    h.advance(100);
    pc::mouse(3, bx, cx, dx);
    EXPECT_EQ(bx, 0);
}

// A loop that reads only the mouse still gives the machine a rest each time.
TEST(MouseDriver, PollingOnlyTheMouseYieldsEachFrame) {
    pc::Headless h;
    int bx, cx, dx;
    int64_t pumps = pc::pumpcount();
    while (h.now() < 1000) pc::mouse(3, bx, cx, dx);
    // Over 1000 simulated ms these bounds mean one pump every 10 to 17 ms.
    EXPECT_GE(pc::pumpcount() - pumps, 60);
    EXPECT_LE(pc::pumpcount() - pumps, 100);
}

}  // namespace
