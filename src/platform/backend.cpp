// The current backend, the pump every wait goes through, and the way out.
#include <cstdlib>

#include "platform/internal.h"
#include "platform/place.h"
#include "platform/pc.h"
#include "platform/quiet.h"
#include "platform/signals.h"

namespace pc {

bool fastwaits = false;

namespace {
Backend* current = nullptr;
int64_t npumps = 0;
int64_t lastpump = -1;

// Built on first use, so backend() has something to return before setbackend and after poweron.
Backend& standin() {
    static Quiet quiet;
    return quiet;
}
}  // namespace

void setbackend(Backend* b) { current = b; }

Backend* backend() { return current ? current : &standin(); }

void pump(int timeoutms) {
    ++npumps;
    // Stamped before the backend waits, so the time spent waiting counts towards the 20 ms pumpnow
    // leaves between pumps.
    lastpump = nowms();
    backend()->pump(timeoutms < 0 ? 0 : timeoutms);
    printertick(nowms());
    // Last, because the handler may end the program and not come back.
    checkbreak();
}

int64_t pumpcount() { return npumps; }
int64_t lastpumpms() { return lastpump; }

// Leaves no backend set, so the caller has to call setbackend again afterwards.
void poweron() {
    current = nullptr;
    fastwaits = false;
    npumps = 0;
    lastpump = -1;
    flushkeys();
    onbreak(nullptr);
    dropatsignal(nullptr);
    resetclock();
    resetspeaker();
    resetmouse();
    resetports();
    resetvideo();
    resetfiles();
    resetprinter();
    resetrandom();
    setplace(Place::none);
}

void quit(int status) {
    static bool leaving = false;
    // A call made from within the cleanup below skips it and goes straight to exit.
    if (!leaving) {
        leaving = true;
        dropnow();
        printerclose();
        backend()->tone(0);
        backend()->shutdown();
    }
    std::exit(status);
}

}  // namespace pc
