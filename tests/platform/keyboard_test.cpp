#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/pc.h"

namespace {

int waitkey() {
    for (;;) {
        int k = pc::getkey();
        if (k) return k;
    }
}

TEST(Keyboard, ExtendedKeysArriveAsZeroThenTheScanCode) {
    pc::Headless h;
    pc::pushkey('a');
    pc::pushext(0x48);
    pc::pushkey(13);
    EXPECT_EQ(pc::keyswaiting(), 4);
    EXPECT_EQ(pc::getkey(), 'a');
    EXPECT_EQ(pc::getkey(), 0);
    EXPECT_EQ(pc::getkey(), 0x48);
    EXPECT_EQ(pc::getkey(), 13);
    EXPECT_EQ(pc::getkey(), 0);
}

TEST(Keyboard, AFullBufferDropsWholeKeys) {
    pc::Headless h;
    for (int i = 0; i < 255; ++i) pc::pushkey('k');
    pc::pushext(0x3B);   // needs two places, only one is left
    EXPECT_EQ(pc::keyswaiting(), 255);
    pc::pushkey('z');
    pc::pushkey('y');    // dropped
    EXPECT_EQ(pc::keyswaiting(), 256);
    for (int i = 0; i < 255; ++i) ASSERT_EQ(pc::getkeynow(), 'k');
    EXPECT_EQ(pc::getkeynow(), 'z');
    EXPECT_EQ(pc::getkeynow(), 0);
    pc::pushkey('q');
    pc::flushkeys();
    EXPECT_EQ(pc::getkeynow(), 0);
}

TEST(Keyboard, ScriptedKeysComeOneAtATimeAsTheProgramReads) {
    pc::Headless h;
    h.type("ab");
    h.ext(0x50);
    EXPECT_EQ(pc::keyswaiting(), 0);
    EXPECT_EQ(waitkey(), 'a');
    EXPECT_EQ(pc::keyswaiting(), 0);   // the next key waits for an empty buffer
    EXPECT_EQ(waitkey(), 'b');
    EXPECT_EQ(pc::getkey(), 0);        // the extended key's first half...
    EXPECT_EQ(waitkey(), 0x50);
    EXPECT_TRUE(h.scriptdone());
}

TEST(Keyboard, TimedKeysArriveAtTheirTime) {
    pc::Headless h;
    h.key('t', 2000);
    EXPECT_EQ(waitkey(), 't');
    EXPECT_EQ(h.now(), 2000);
}

TEST(Keyboard, AnEndedScriptStopsAWaitingProgram) {
    pc::Headless h;
    h.setidlelimit(5000);
    h.type("x");
    EXPECT_EQ(waitkey(), 'x');
    EXPECT_THROW(waitkey(), pc::ScriptEnd);
    EXPECT_GE(h.now(), 5000);
    EXPECT_LE(h.now(), 5200);
}

int breaks = 0;
void countbreak() { ++breaks; }

// Ctrl-C goes to the handler at the pump that brought it, before any read
// can take it as a key; the second half of an extended key with scan code
// 3 is no Ctrl-C.
TEST(Keyboard, CtrlCCallsTheBreakHandlerOnceBeforeItIsRead) {
    pc::Headless h;
    breaks = 0;
    pc::onbreak(countbreak);
    h.ext(0x03);
    h.type("a");
    EXPECT_EQ(waitkey(), 0x03);   // waitkey skips the 0 before it
    EXPECT_EQ(waitkey(), 'a');
    EXPECT_EQ(breaks, 0);
    h.key(3);
    pc::pump(100);
    EXPECT_EQ(breaks, 1);
    pc::pushkey(3);      // put in directly: the next read notices
    EXPECT_EQ(pc::getkeynow(), 3);
    EXPECT_EQ(breaks, 1);   // once only: the handler is not expected to return

    pc::onbreak(nullptr);   // no handler: only a key
    pc::flushkeys();
    pc::pushkey(3);
    EXPECT_EQ(pc::getkeynow(), 3);
    EXPECT_EQ(breaks, 1);
}

// A backend that has a way out waiting (a Ctrl-C typed, the window closed)
// and hands it over at its next pump.
class Waiting final : public pc::Backend {
public:
    // Its clock starts a little after the last time the platform saw and
    // moves on 1 ms a reading, so that the reads' own pump (one each 20 ms
    // at most) may come.
    explicit Waiting(bool out) : out_(out), now(pc::nowms() + 100) { pc::setbackend(this); }
    ~Waiting() override { pc::setbackend(nullptr); }
    void present() override {}
    void pump(int) override {
        ++pumps;
        if (out_) pc::pushkey(3);
        out_ = false;
    }
    int64_t nowms() override { return ++now; }
    void tone(int) override {}
    void mousestate(int& b, int& x, int& y) override { b = x = y = 0; }
    bool haspointer() override { return false; }
    bool hasgraphics() override { return false; }
    void shutdown() override {}
    bool urgent() override { return out_; }
    int pumps = 0;

private:
    bool out_;
    int64_t now;
};

// Keys typed ahead wait in the buffer; a way out behind them reaches the
// game at its next read, whichever read it is, before they do. Without one,
// the game loop's read takes a waiting key without a pump, while the
// search's read between root moves also takes in what came (and shows what
// it drew).
TEST(Keyboard, AWayOutJumpsTheKeysThatWait) {
    const struct {
        const char* what;
        int (*read)();
        bool out;
        int breaks, pumps;
    } cases[] = {
        {"game loop, Ctrl-C behind the keys", pc::getkey, true, 1, 1},
        {"search, Ctrl-C behind the keys", pc::getkeynow, true, 1, 1},
        {"game loop, only keys", pc::getkey, false, 0, 0},
        {"search, only keys", pc::getkeynow, false, 0, 1},
    };
    for (const auto& c : cases) {
        pc::flushkeys();
        Waiting w(c.out);
        breaks = 0;
        pc::onbreak(countbreak);
        for (int i = 0; i < 40; ++i) pc::pushkey('a');
        EXPECT_EQ(c.read(), 'a') << c.what;
        EXPECT_EQ(breaks, c.breaks) << c.what;
        EXPECT_EQ(w.pumps, c.pumps) << c.what;
        pc::onbreak(nullptr);
    }
    pc::flushkeys();
}

TEST(Random, SameSeedSameSequenceWithinRange) {
    pc::seedrandom(1234);
    int first[50];
    for (int& v : first) {
        v = pc::random();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
    pc::seedrandom(1234);
    for (int v : first) EXPECT_EQ(pc::random(), v);
    pc::seedrandom(1235);
    int same = 0;
    for (int v : first) same += pc::random() == v;
    EXPECT_LT(same, 5);
}

}  // namespace
