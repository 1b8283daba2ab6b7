// The quiet backend: a real monotonic clock, no keys ever, no sound, no
// picture. The bench and the engine protocol run on it; it also stands in
// while no other backend is set.
#pragma once

#include "platform/pc.h"

namespace pc {

class Quiet final : public Backend {
public:
    void present() override {}
    void pump(int timeoutms) override;     // sleeps timeoutms: nothing can arrive
    int64_t nowms() override;
    void tone(int) override {}
    void mousestate(int& buttons, int& x, int& y) override { buttons = x = y = 0; }
    bool haspointer() override { return false; }
    bool hasgraphics() override { return true; }
    void shutdown() override {}
};

// Makes a quiet backend current and sets fastwaits (bench, engine modes).
void usequiet();

}  // namespace pc
