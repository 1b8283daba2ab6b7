// pc::poweron puts every device back as the program found it, whatever the
// last user left behind: the ground each test of the one-process run
// stands on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "platform/headless.h"
#include "platform/pc.h"

namespace {

bool broke = false;
void onctrlc() { broke = true; }

TEST(PowerOn, PutsEveryDeviceBack) {
    pc::seedrandom(1);
    const int firstrandom = pc::random();

    char name[] = "/tmp/kxpoweronXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);

    int handle;
    {
        pc::Headless h;
        // Everything a session can leave changed.
        pc::fastwaits = true;
        pc::setmode(0x10);
        pc::setpalette(6, 1);
        pc::outp(0x3C4, 2);
        pc::outp(0x43, 0xB6);
        pc::outp(0x42, 0x33);          // half a divisor: the high byte is still due
        pc::outp(0x61, 3);
        int bx, cx, dx;
        pc::mouse(0, bx, cx, dx);
        pc::mouse(1, bx, cx, dx);
        ASSERT_TRUE(pc::pointervisible());
        pc::pushkey('a');
        pc::onbreak(onctrlc);
        pc::seedrandom(7);
        handle = pc::dos_open(name);
        ASSERT_GE(handle, 0);
        h.advance(5000);
        pc::waituntil(6000);
        ASSERT_GT(pc::pumpcount(), 0);

        pc::poweron();

        EXPECT_NE(pc::backend(), &h) << "the backend is still set";
        EXPECT_FALSE(pc::fastwaits);
        EXPECT_EQ(pc::pumpcount(), 0);
        EXPECT_EQ(pc::keyswaiting(), 0);
        EXPECT_FALSE(pc::speakeron());
        EXPECT_EQ(pc::speakerdivisor(), 0);
        EXPECT_EQ(pc::inp(0x61), 0);
        EXPECT_EQ(pc::inp(0x3C4), 0) << "sequencer index";
        EXPECT_EQ(pc::videomode, 0x03);
        EXPECT_EQ(pc::getpalette(6), 20);
        EXPECT_EQ(pc::textrow(0), std::string(80, ' '));
        EXPECT_EQ(pc::random(), firstrandom);
        char c;
        EXPECT_EQ(pc::dos_read(handle, &c, 1), -1) << "a handle stayed open";
    }

    // The next machine's clock may start at 0 again, its divisor is loaded
    // low byte first, its pointer is hidden, and Ctrl-C is only a key.
    pc::Headless next;
    EXPECT_EQ(pc::nowms(), 0);
    pc::outp(0x42, 0x34);
    pc::outp(0x42, 0x12);
    EXPECT_EQ(pc::speakerdivisor(), 0x1234);
    EXPECT_FALSE(pc::pointervisible());
    pc::pushkey(3);
    EXPECT_EQ(pc::getkeynow(), 3);
    EXPECT_FALSE(broke) << "the old Ctrl-C handler was called";
    std::remove(name);
}

}  // namespace
