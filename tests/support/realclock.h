// A backend on the real clock for measuring how much processor a waiting
// loop takes: no picture, no sound; the right mouse button is held until a
// given time, and ESC arrives then.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/pc.h"

namespace kxtest {

class RealClock final : public pc::Backend {
public:
    explicit RealClock(int64_t releasems) : release(releasems) { pc::setbackend(this); }
    ~RealClock() override {
        if (pc::backend() == this) pc::setbackend(nullptr);
    }
    void present() override {}
    void pump(int timeoutms) override {
        const int64_t left = release - nowms();
        if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(timeoutms, left)));
        if (!sent && nowms() >= release) {
            sent = true;
            pc::pushkey(27);
        }
    }
    int64_t nowms() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    void tone(int) override {}
    void mousestate(int& buttons, int& x, int& y) override {
        buttons = nowms() < release ? 2 : 0;
        x = 40;
        y = 47;
    }
    bool haspointer() override { return true; }
    bool hasgraphics() override { return true; }
    void shutdown() override {}

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int64_t release;
    bool sent = false;
};

inline double cpuseconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double wallseconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace kxtest
