// The keyboard buffer in the PC's two-code form and DOS direct console input.
#include "platform/internal.h"
#include "platform/pc.h"

namespace pc {

namespace {
uint8_t queue[256];
int head = 0, count = 0;
void (*breakhandler)() = nullptr;
bool breakpending = false;

int pop() {
    int k = queue[head];
    head = (head + 1) & 255;
    --count;
    return k;
}

void put(uint8_t k) { queue[(head + count++) & 255] = k; }

// Keeps the window alive without ever sleeping.
void pumpnow() {
    int64_t last = lastpumpms();
    if (last >= 0 && nowms() - last < 20) return;
    presentifchanged();
    pump(0);
}
}  // namespace

void pushkey(uint8_t code) {
    // Even a full buffer does not swallow a Ctrl-C.
    if (code == 3) breakpending = true;
    if (count < 256) put(code);
}

void onbreak(void (*handler)()) {
    breakhandler = handler;
    breakpending = false;
}

void checkbreak() {
    if (!breakpending || !breakhandler) return;
    // Once only: the handler's own waits pump again.
    breakpending = false;
    void (*h)() = breakhandler;
    breakhandler = nullptr;
    h();
}

// Both halves or nothing, so a full buffer never leaves a lone 0.
void pushext(uint8_t scan) {
    if (count > 254) return;
    put(0);
    put(scan);
}

void flushkeys() { head = count = 0; }

int keyswaiting() { return count; }

// A way out that came in behind keys already waiting is fetched before
// them: the pump hands it to the break handler, or ends the program.
static void urgentfirst() {
    if (count && backend()->urgent()) pump(0);
}

int getkey() {
    checkbreak();
    urgentfirst();
    if (count) return pop();
    if (fastwaits) pumpnow();
    else yieldframe();
    return count ? pop() : 0;
}

int getkeynow() {
    checkbreak();
    urgentfirst();
    // The search reads here between its root moves, late in a search seconds
    // apart: what it has drawn is shown and what came in is taken, whatever
    // keys already wait.
    pumpnow();
    return count ? pop() : 0;
}

}  // namespace pc
