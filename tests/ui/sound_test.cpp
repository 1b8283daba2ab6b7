/*
 * Runs the kx sound and wait routines against a pc::Headless machine, then checks the tones it
 * recorded and how far its millisecond clock moved. Each test builds its own Headless before the
 * first kx call and only then sets the switches it needs, such as soundflag, anyfly or fastwaits.
 * The tests that measure frame-long tones call syncfly first, so that counting starts on a frame
 * edge.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/sound.h"

namespace {

// Milliseconds per frame at 70 frames a second, about 14.29.
constexpr double frame = 1000.0 / 70;

std::vector<int> divisors(const pc::Headless& h) {
    std::vector<int> d;
    for (const pc::Tone& t : h.tones()) d.push_back(t.divisor);
    return d;
}

TEST(Sound, SetfreqLoadsTheDivisorLowByteFirst) {
    pc::Headless h;
    const struct { int f, d; } cases[] = {{1000, 1331}, {500, 2662}, {750, 1774}, {50, 26620}, {1940, 686}};
    for (const auto& c : cases) {
        kx::setfreq(c.f);
        EXPECT_EQ(pc::speakerdivisor(), c.d) << c.f;
    }
    // 1331 is 0x0533, so the low byte is 0x33 and the high byte 0x05; loaded the other way round
    // it would read 0x3305.
    kx::setfreq(1000);
    EXPECT_EQ(pc::speakerdivisor() & 0xFF, 0x33);
    EXPECT_EQ(pc::speakerdivisor() >> 8, 0x05);
    kx::setfreq(0);   // out of range: the longest divisor, no fault
    EXPECT_EQ(pc::speakerdivisor(), 65535);
}

TEST(Sound, ClickIsThreeOneFrameTones) {
    pc::Headless h;
    kx::syncfly();   // start on a frame edge
    kx::click();
    ASSERT_EQ(divisors(h), (std::vector<int>{2662, 1331, 1774}));
    for (const pc::Tone& t : h.tones()) {
        EXPECT_NEAR(t.endms - t.startms, frame, 1.0);
    }
    EXPECT_FALSE(pc::speakeron());
}

TEST(Sound, GlideSweepsTwentyTwoFrames) {
    pc::Headless h;
    kx::syncfly();
    kx::soundit(1000, 1);
    // Moves 3 ms off the frame edge, so the first tone is cut short and the sweep lasts between 21
    // and 22 frames, about 300 to 314 ms.
    h.advance(3);
    int64_t start = h.now();
    kx::glide();
    std::vector<int> want;
    // 50, 140 and so on up to 1940 makes 22 steps, with divisors falling from 26620 to 686.
    for (int f = 50; f < 2000; f += 90) want.push_back(1331000 / f);
    ASSERT_EQ(want.size(), 22u);
    std::vector<pc::Tone> sweep;
    // Leaves out the tone played before start and tones of no length.
    for (const pc::Tone& t : h.tones())
        if (t.startms >= start && t.endms > t.startms) sweep.push_back(t);
    ASSERT_EQ(sweep.size(), 22u);
    for (size_t i = 0; i < sweep.size(); ++i) {
        EXPECT_EQ(sweep[i].divisor, want[i]) << i;
        if (i) {
            EXPECT_EQ(sweep[i].startms, sweep[i - 1].endms) << i;   // one tone, only the pitch moves
        }
    }
    double took = sweep.back().endms - start;
    EXPECT_GT(took, 21 * frame - 1);
    EXPECT_LT(took, 22 * frame + 1);
    EXPECT_FALSE(pc::speakeron());
}

TEST(Sound, WithoutRetraceGlideIsAClickAndTakesNoTime) {
    pc::Headless h;
    kx::anyfly = 0;
    int64_t start = h.now();
    kx::glide();
    EXPECT_EQ(divisors(h), (std::vector<int>{2662, 1331, 1774}));
    EXPECT_EQ(h.now(), start);
}

TEST(Sound, SoundOffKeepsTheTimingSilently) {
    pc::Headless h;
    kx::soundflag = 0;
    kx::syncfly();
    int64_t start = h.now();
    kx::click();
    EXPECT_NEAR(h.now() - start, 3 * frame, 1.0);
    start = h.now();
    kx::glide();
    EXPECT_NEAR(h.now() - start, 22 * frame, 1.0);
    EXPECT_TRUE(h.tones().empty());
}

TEST(Sound, FastWaitsSkipFramesAndPausesButNotTheClock) {
    pc::Headless h;
    pc::fastwaits = true;
    int64_t start = h.now();
    kx::syncfly();
    kx::pause(100);
    kx::click();
    EXPECT_EQ(h.now(), start);
    // Time moved by hand still counts: 1000 ms at about 18.2 ticks a second reads as 18.
    h.advance(1000);
    EXPECT_EQ(kx::readtime(), 18);
}

TEST(Sound, PauseWaitsForTheTicks) {
    pc::Headless h;
    h.advance(500);
    int32_t t0 = kx::readtime();
    kx::pause(9);
    EXPECT_EQ(kx::readtime(), t0 + 9);
    kx::pause(0);
    EXPECT_EQ(kx::readtime(), t0 + 9);
}

TEST(Sound, RetraceTestFindsTheFrameClock) {
    pc::Headless h;
    kx::anyfly = 1;
    kx::testfly();
    EXPECT_EQ(kx::anyfly, 1);
    EXPECT_LT(h.now(), 20);
}

TEST(Sound, EveryToneEndsBeforeItsCallReturns) {
    pc::Headless h;
    kx::soundit(440, 3);
    EXPECT_FALSE(pc::speakeron());
    ASSERT_EQ(h.tones().size(), 1u);
    EXPECT_GE(h.tones()[0].endms, 0);
}

}  // namespace
