#include <gtest/gtest.h>

#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless.h"
#include "platform/pc.h"

namespace {

// Each test runs in a fresh folder of its own.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kxfilesXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir("/"), 0);
        // Not rm: a test may have left PATH pointing nowhere.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        EXPECT_FALSE(ec) << dir << ": " << ec.message();
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string dir;
};

TEST_F(Folder, CreateWriteReadBack) {
    int h = pc::dos_create("GAME1");
    ASSERT_GE(h, 0);
    EXPECT_EQ(pc::dos_write(h, "abcdef", 6), 6);
    EXPECT_EQ(pc::dos_close(h), 0);

    h = pc::dos_open("GAME1");
    ASSERT_GE(h, 0);
    char buf[16] = {};
    // Six bytes were written, so after these 4 a request for 16 gives 2. A short count is no
    // error; failure is -1.
    EXPECT_EQ(pc::dos_read(h, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(pc::dos_read(h, buf, 16), 2);   // the rest, then end of file
    EXPECT_EQ(pc::dos_read(h, buf, 16), 0);
    EXPECT_EQ(pc::dos_write(h, "x", 1), -1);  // opened for reading
    EXPECT_EQ(pc::dos_close(h), 0);
    EXPECT_EQ(pc::dos_close(h), -1);          // already closed
}

TEST_F(Folder, CreateTruncatesAnExistingFile) {
    { std::ofstream("old") << "a long old content"; }
    int h = pc::dos_create("old");
    ASSERT_GE(h, 0);
    EXPECT_EQ(pc::dos_write(h, "new", 3), 3);
    pc::dos_close(h);
    // The old text is longer than the new on purpose: without truncation this would read "newong
    // old content".
    EXPECT_EQ(slurp("old"), "new");
}

TEST_F(Folder, NamesThatAreNotFilesFail) {
    ASSERT_EQ(mkdir("folder", 0755), 0);
    // The directory needs its own check in dos_open, because a plain POSIX open for reading
    // succeeds on one.
    const char* bad[] = {"missing", "folder", "", "folder/inner/x"};
    for (const char* name : bad) EXPECT_EQ(pc::dos_open(name), -1) << name;
    EXPECT_EQ(pc::dos_create("folder"), -1);
    EXPECT_EQ(pc::dos_create(""), -1);
    EXPECT_EQ(pc::dos_create("nofolder/x"), -1);
}

TEST_F(Folder, TheNameIsUsedExactlyAsGiven) {
    int h = pc::dos_create("My Game.KXG");
    ASSERT_GE(h, 0);
    pc::dos_close(h);
    EXPECT_EQ(access("My Game.KXG", F_OK), 0);
    // Holds only where /tmp is on a case-sensitive file system.
    EXPECT_EQ(pc::dos_open("my game.kxg"), -1);
}

TEST_F(Folder, HandlesNeverReachTheConsole) {
    // No file is open here, so each number must be refused, even 0 to 2, which the system itself
    // would accept as the standard streams.
    for (int h : {-1, 0, 1, 2, 3, 4, 99}) {
        char c = 'x';
        EXPECT_EQ(pc::dos_write(h, &c, 1), -1) << h;
        EXPECT_EQ(pc::dos_read(h, &c, 1), -1) << h;
        EXPECT_EQ(pc::dos_close(h), -1) << h;
    }
    EXPECT_NE(fcntl(1, F_GETFD), -1);   // stdout still open
}

TEST_F(Folder, RenameAndDelete) {
    int h = pc::dos_create("a");
    pc::dos_close(h);
    EXPECT_EQ(pc::dos_rename("a", "b"), 0);
    EXPECT_EQ(pc::dos_open("a"), -1);
    EXPECT_EQ(pc::dos_rename("a", "c"), -1);
    EXPECT_EQ(pc::dos_delete("b"), 0);
    EXPECT_EQ(pc::dos_delete("b"), -1);
}

// A save's temporary is its own while a handle on it is open (the lock goes
// with the last handle): another save cannot have it, and once its save has
// gone (killed) the next one takes it over, emptied, or removes it.
TEST_F(Folder, ATemporaryBelongsToTheSaveThatHoldsIt) {
    int h = pc::dos_createtemp("g.kx0~");
    ASSERT_GE(h, 0);
    EXPECT_EQ(pc::dos_write(h, "half", 4), 4);
    errno = 0;
    EXPECT_EQ(pc::dos_createtemp("g.kx0~"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(pc::dos_dropstale("g.kx0~"), -1);
    const int keep = pc::dos_dup(h);
    ASSERT_GE(keep, 0);
    EXPECT_EQ(pc::dos_close(h), 0);
    EXPECT_EQ(pc::dos_createtemp("g.kx0~"), -1) << "the second handle holds it still";
    EXPECT_EQ(slurp("g.kx0~"), "half");
    EXPECT_EQ(pc::dos_close(keep), 0);

    // Left behind: taken over and emptied.
    h = pc::dos_createtemp("g.kx0~");
    ASSERT_GE(h, 0);
    EXPECT_EQ(slurp("g.kx0~"), "");
    EXPECT_EQ(pc::dos_close(h), 0);
    EXPECT_EQ(pc::dos_dropstale("g.kx0~"), 0);
    EXPECT_EQ(access("g.kx0~", F_OK), -1);
    EXPECT_EQ(pc::dos_dropstale("g.kx0~"), -1);

    // Names that are no temporary to take: a folder, a link.
    ASSERT_EQ(mkdir("d.kx0~", 0755), 0);
    ASSERT_EQ(symlink("elsewhere", "l.kx0~"), 0);
    for (const char* name : {"d.kx0~", "l.kx0~"}) {
        errno = 0;
        EXPECT_EQ(pc::dos_createtemp(name), -1) << name;
        EXPECT_EQ(errno, EEXIST) << name;
        EXPECT_EQ(pc::dos_dropstale(name), -1) << name;
    }
    EXPECT_EQ(access("d.kx0~", F_OK), 0);
    EXPECT_EQ(access("elsewhere", F_OK), -1);
}

// Writing over a file in place: nothing is emptied on opening, room made
// for the new bytes keeps the old ones, and the cut comes last.
TEST_F(Folder, WritingOverAFileKeepsItsBytesUntilTheyAreWritten) {
    { std::ofstream("f") << "the old game"; }
    EXPECT_EQ(pc::dos_openwrite("missing"), -1);
    ASSERT_EQ(mkdir("folder", 0755), 0);
    EXPECT_EQ(pc::dos_openwrite("folder"), -1);
    const int h = pc::dos_openwrite("f");
    ASSERT_GE(h, 0);
    EXPECT_EQ(slurp("f"), "the old game");
    EXPECT_EQ(pc::dos_reserve(h, 4), 0);
    EXPECT_EQ(slurp("f"), "the old game");
    EXPECT_EQ(pc::dos_reserve(h, 20), 0);
    EXPECT_EQ(slurp("f").substr(0, 12), "the old game");
    EXPECT_EQ(pc::dos_write(h, "new", 3), 3);
    EXPECT_EQ(pc::dos_truncate(h, 3), 0);
    EXPECT_EQ(pc::dos_close(h), 0);
    EXPECT_EQ(slurp("f"), "new");
}

TEST_F(Folder, PrinterWithoutSpoolerAppendsToAFileHere) {
    // The only folder on PATH does not exist, so an lpr installed on the machine cannot be found.
    setenv("PATH", (dir + "/nothing-here").c_str(), 1);
    { std::ofstream("kestrix-printer.txt") << "earlier\n"; }
    EXPECT_EQ(pc::printerdest(), dir + "/kestrix-printer.txt");
    for (char c : std::string("Move 1\n\rD3,  C5\n\r")) pc::printer(static_cast<uint8_t>(c));
    pc::printerclose();
    EXPECT_EQ(slurp("kestrix-printer.txt"), "earlier\nMove 1\n\rD3,  C5\n\r");
}

TEST_F(Folder, PrinterFeedsLprWhenItIsOnThePath) {
    // A stand-in spooler that keeps what it is given.
    ASSERT_EQ(mkdir("bin", 0755), 0);
    {
        std::ofstream s("bin/lpr");
        s << "#!/bin/sh\ncat >> " << dir << "/spooled\n";
    }
    ASSERT_EQ(chmod("bin/lpr", 0755), 0);
    // The test's bin comes first so its lpr wins over a real one; the system folders stay because
    // the script needs cat.
    setenv("PATH", (dir + "/bin:/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(pc::printerdest(), "lpr");
    for (char c : std::string("A1\n\rB2\n\r")) pc::printer(static_cast<uint8_t>(c));
    pc::printerclose();
    std::string got;
    // The spooler is a separate process and may finish after printerclose returns, so poll for up
    // to 200 x 10 ms. The full job is 8 bytes.
    for (int i = 0; i < 200 && got.size() < 8; ++i) {
        usleep(10000);
        got = slurp("spooled");
    }
    EXPECT_EQ(got, "A1\n\rB2\n\r");
    EXPECT_EQ(access("kestrix-printer.txt", F_OK), -1);
}

// The job goes to the spooler once the program has been waiting a while,
// without having to quit first.
TEST_F(Folder, AnIdlePrinterHandsItsJobOver) {
    pc::Headless h;
    ASSERT_EQ(mkdir("bin", 0755), 0);
    {
        std::ofstream s("bin/lpr");
        // END is written only after cat has seen its input close, which shows the job was handed
        // over although this test never calls printerclose.
        s << "#!/bin/sh\ncat >> " << dir << "/spooled\necho END >> " << dir << "/spooled\n";
    }
    ASSERT_EQ(chmod("bin/lpr", 0755), 0);
    setenv("PATH", (dir + "/bin:/usr/bin:/bin").c_str(), 1);
    for (char c : std::string("C4\n\r")) pc::printer(static_cast<uint8_t>(c));
    while (h.now() < 1500) pc::getkey();
    std::string got;
    // Eight bytes again: 4 of the job and 4 of "END\n".
    for (int i = 0; i < 200 && got.size() < 8; ++i) {
        usleep(10000);
        got = slurp("spooled");
    }
    EXPECT_EQ(got, "C4\n\rEND\n");
}

}  // namespace
