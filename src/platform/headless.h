// The headless backend for tests: a scripted keyboard and mouse, a virtual
// clock that moves only while the program waits, a log of the tones played,
// and PNG screenshots of the emulated screen.
//
//   pc::Headless h;                   // becomes the current backend
//   h.type("abc"); h.ext(0x48);       // keys, in order
//   h.mouse(2, 100, 30);              // then a mouse state
//   try { kx::game(); } catch (const pc::ScriptEnd&) {}
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace pc {

// Thrown from a wait once the script has run out and the program has waited
// for longer than the idle limit: the test's way out of an endless loop.
struct ScriptEnd : std::runtime_error {
    ScriptEnd() : std::runtime_error("headless script ended") {}
};

class Headless final : public Backend {
public:
    Headless();             // sets itself as the backend
    ~Headless() override;   // and unsets itself

    // Script events run in order. An event with a time (virtual ms) happens
    // once the clock reaches it. An untimed key happens when the program waits
    // with the key buffer empty, an untimed mouse state when the program
    // waits; both at least gap ms after the event before.
    void key(uint8_t code, int64_t atms = -1);
    void ext(uint8_t scan, int64_t atms = -1);
    void type(const std::string& text);          // untimed plain keys
    void mouse(int buttons, int x, int y, int64_t atms = -1);
    bool scriptdone() const { return script.empty(); }

    void setgap(int ms) { gap = ms; }                       // default 50
    void setidlelimit(int64_t ms) { idlelimit = ms; }       // default 60000
    void setpointer(bool on) { pointer = on; }              // default true
    void setgraphics(bool on) { graphics = on; }            // default true
    // Every nowms() call also moves the clock on by ms (default 0), for code
    // that measures time while it computes without waiting.
    void setstep(int ms) { step = ms; }
    void advance(int64_t ms) { clock += ms; }
    int64_t now() const { return clock; }

    // Tones in the order played; the one still sounding has endms -1.
    const std::vector<Tone>& tones() const { return log; }
    int presents() const { return npresents; }
    bool screenshot(const std::string& path) const;

    void present() override { ++npresents; }
    void pump(int timeoutms) override;
    int64_t nowms() override { return clock += step; }
    void tone(int divisor) override;
    void mousestate(int& buttons, int& x, int& y) override;
    bool haspointer() override { return pointer; }
    bool hasgraphics() override { return graphics; }
    void shutdown() override {}

private:
    struct Event {
        enum Kind { plain, extended, mousestep } kind;
        int code, buttons, x, y;
        int64_t at;
    };
    bool deliverable(const Event& e, int64_t& due) const;

    std::deque<Event> script;
    std::vector<Tone> log;
    int64_t clock = 0;
    int64_t lastevent = 0;
    int64_t idlelimit = 60000;
    int gap = 50;
    int step = 0;
    int mbuttons = 0, mx = 0, my = 0;
    int npresents = 0;
    bool pointer = true;
    bool graphics = true;
};

// File faults for tests, as a full disk or a closed folder gives them: the
// next call of that DOS file service fails with errno err (0: none again).
enum class Fileop { create, createtemp, openwrite, reserve, write };
void failnext(Fileop op, int err);

// Writes the emulated screen as a PNG (640 x 400 text, 640 x 200 CGA,
// 640 x 350 EGA); false when the file cannot be written.
bool screenshot(const std::string& path);

}  // namespace pc
