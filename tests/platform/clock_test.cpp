#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>

#include "platform/headless.h"
#include "platform/pc.h"

namespace {

double realseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

TEST(Clock, TicksCountAt182PerTenSeconds) {
    pc::Headless h;
    const struct { int64_t ms; int32_t ticks; } cases[] = {
        {0, 0}, {54, 0}, {55, 1}, {1000, 18}, {10000, 182}, {3600000, 65520},
    };
    int64_t at = 0;
    for (const auto& c : cases) {
        h.advance(c.ms - at);
        at = c.ms;
        EXPECT_EQ(pc::ticks(), c.ticks) << c.ms;
    }
}

TEST(Clock, IdleUntilWaitsOnTheVirtualClockToTheTick) {
    pc::Headless h;
    while (pc::ticks() < 50) pc::idleuntil(50);
    EXPECT_LE(h.now(), 50 * 10000 / 182 + 2);
    int64_t before = h.now();
    pc::idleuntil(10);   // already past: no wait
    EXPECT_EQ(h.now(), before);
}

// Each retrace is seen exactly once by a "wait while set, wait while clear"
// loop, and the loop sleeps between reads instead of spinning.
TEST(Clock, RetraceLoopsTakeOneFrameAndDoNotSpin) {
    pc::Headless h;
    auto sync = [] {
        while (pc::inp(0x3DA) & 8) {
        }
        while (!(pc::inp(0x3DA) & 8)) {
        }
    };
    sync();
    int64_t start = h.now();
    int64_t pumps = pc::pumpcount();
    for (int i = 0; i < 70; ++i) sync();
    int64_t took = h.now() - start;
    EXPECT_GE(took, 995);
    EXPECT_LE(took, 1005);
    EXPECT_LE(pc::pumpcount() - pumps, 2 * 70 + 5);
    EXPECT_EQ(pc::frameat(h.now()) - pc::frameat(start), 70);
}

TEST(Clock, RetraceIsSeenEvenWhenTheWakeUpIsLate) {
    pc::Headless h;
    (void)pc::inp(0x3DA);
    // A long gap in which a whole retrace went by: the next reads still
    // report a clear phase and then a retrace, one after the other.
    h.advance(1000);
    int a = pc::inp(0x3DA) & 8;
    int b = pc::inp(0x3DA) & 8;
    EXPECT_NE(a, b);
}

TEST(Clock, PollingForAKeyWakesAboutOncePerFrame) {
    pc::Headless h;
    int64_t pumps = pc::pumpcount();
    while (h.now() < 1000) ASSERT_EQ(pc::getkey(), 0);
    int64_t wakeups = pc::pumpcount() - pumps;
    EXPECT_GE(wakeups, 60);
    EXPECT_LE(wakeups, 100);
}

// On the real clock the stand-in backend sleeps in its pump: polling for a
// key or for the retrace sleeps at least a millisecond at each wake-up, so
// there are never more wake-ups than milliseconds gone by (a busy machine
// only makes them fewer).
TEST(Clock, WaitingOnTheRealClockSleepsAtEachWakeUp) {
    pc::setbackend(nullptr);
    const int64_t pumps = pc::pumpcount();
    const double wall = realseconds();
    while (realseconds() - wall < 0.3) {
        EXPECT_EQ(pc::getkey(), 0);
        while (!(pc::inp(0x3DA) & 8)) {
        }
    }
    const int64_t wakeups = pc::pumpcount() - pumps;
    EXPECT_GT(wakeups, 0);
    EXPECT_LE(wakeups, static_cast<int64_t>((realseconds() - wall) * 1000) + 1);
}

// A backend that notes the longest wait it was asked for; its clock moves a
// millisecond a reading, so the reads that never sleep still pump now and then.
class WaitLog final : public pc::Backend {
public:
    WaitLog() { pc::setbackend(this); }
    ~WaitLog() override { pc::setbackend(nullptr); }
    void present() override {}
    void pump(int timeoutms) override {
        ++pumps;
        longest = std::max(longest, timeoutms);
    }
    int64_t nowms() override { return ++clock; }
    void tone(int) override {}
    void mousestate(int& b, int& x, int& y) override { b = x = y = 0; }
    bool haspointer() override { return false; }
    bool hasgraphics() override { return true; }
    void shutdown() override {}
    int pumps = 0, longest = 0;

private:
    int64_t clock = 0;
};

TEST(Clock, GetkeynowNeverSleeps) {
    WaitLog log;
    pc::pushkey('x');
    EXPECT_EQ(pc::getkeynow(), 'x');
    for (int i = 0; i < 2000; ++i) EXPECT_EQ(pc::getkeynow(), 0);
    EXPECT_GT(log.pumps, 0) << "the backend was never pumped";
    EXPECT_EQ(log.longest, 0) << "a read without a key asked the backend to wait";
}

TEST(Clock, FastWaitsMakeGetkeyReturnAtOnce) {
    WaitLog log;
    pc::fastwaits = true;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(pc::getkey(), 0);
    EXPECT_GT(log.pumps, 0) << "the backend was never pumped";
    EXPECT_EQ(log.longest, 0) << "a read without a key asked the backend to wait";
}

}  // namespace
