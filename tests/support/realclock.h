// A backend on the real clock for the loops that wait: no picture, no
// sound; the right mouse button is held until a given time, and ESC arrives
// then. It counts the pumps before that time and those that asked for no
// wait: a loop that waits as it should makes none of those.
#pragma once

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
        if (!sent) {
            ++waits;
            if (timeoutms <= 0) ++busy;
        }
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

    // Pumps before the release, and those of them that asked for no wait.
    int waits = 0, busy = 0;

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int64_t release;
    bool sent = false;
};

}  // namespace kxtest
