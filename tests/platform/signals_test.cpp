/*
 * Checks what `pc::catchsignals` does to a process, each time in a death-test child because the
 * signal or limit would otherwise hit the test runner. Ending signals must run the restore
 * callback and still kill; failed writes must return an error.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/signals.h"

namespace {

void sayrestored() {
    const char msg[] = "terminal restored\n";
    // Uses `write`, which is async-signal-safe, unlike stdio. The length leaves out the
    // terminating NUL.
    ssize_t r = write(STDERR_FILENO, msg, sizeof msg - 1);
    (void)r;
}

TEST(Signals, EndingSignalsRestoreThenDieOfTheSameSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                    SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP, SIGIO, SIGPWR, SIGSTKFLT}) {
        // If `raise` returned, the child would exit with 0 and fail the `KilledBySignal` check.
        EXPECT_EXIT(
            {
                pc::catchsignals(sayrestored);
                raise(sig);
                _exit(0);
            },
            testing::KilledBySignal(sig), "terminal restored")
            << strsignal(sig);
    }
}

TEST(Signals, AVanishedReaderFailsTheWriteInsteadOfEndingTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the read end closed, the write raises SIGPIPE, whose default action kills. Code 7 means
    // the write failed, 4 that it succeeded, 3 that there was no pipe.
    EXPECT_EXIT(
        {
            pc::catchsignals(sayrestored);
            int fds[2];
            if (pipe(fds) != 0) _exit(3);
            close(fds[0]);
            ssize_t r = write(fds[1], "x", 1);
            _exit(r < 0 ? 7 : 4);
        },
        testing::ExitedWithCode(7), "");
}

// A file-size limit fails the write (EFBIG) instead of ending the game.
TEST(Signals, AFileSizeLimitFailsTheWriteInsteadOfEndingTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A limit of zero makes even one byte too many, which raises SIGXFSZ. The limit stays in the
    // child, and the early unlink leaves no file behind.
    EXPECT_EXIT(
        {
            pc::catchsignals(sayrestored);
            char name[] = "/tmp/kx-fsize-XXXXXX";
            int fd = mkstemp(name);
            if (fd < 0) _exit(3);
            unlink(name);
            struct rlimit none;
            none.rlim_cur = 0;
            none.rlim_max = RLIM_INFINITY;
            if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(4);
            ssize_t r = write(fd, "x", 1);
            _exit(r < 0 && errno == EFBIG ? 7 : 6);
        },
        testing::ExitedWithCode(7), "");
}

}  // namespace
