/*
 * Waits and tells time through POSIX calls, with one shared instance to install.
 */
#include "platform/quiet.h"

#include <time.h>

namespace pc {

void Quiet::pump(int timeoutms) {
    if (timeoutms <= 0) return;
    struct timespec ts = {timeoutms / 1000, static_cast<long>(timeoutms % 1000) * 1000000L};
    // A signal cuts the sleep short and leaves the remainder in ts, so the loop sleeps only that.
    while (::nanosleep(&ts, &ts) != 0) {
    }
}

int64_t Quiet::nowms() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void usequiet() {
    // Static, so the address outlives this call.
    static Quiet quiet;
    setbackend(&quiet);
    fastwaits = true;
}

}  // namespace pc
