#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include "platform/signals.h"

namespace {

void sayrestored() {
    const char msg[] = "terminal restored\n";
    ssize_t r = write(STDERR_FILENO, msg, sizeof msg - 1);
    (void)r;
}

TEST(Signals, EndingSignalsRestoreThenDieOfTheSameSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT, SIGFPE, SIGBUS}) {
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

}  // namespace
