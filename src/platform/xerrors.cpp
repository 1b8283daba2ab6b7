// X protocol errors. Xlib's default handler prints the error and exits; a
// request about a window that changed under it (while being resized, say) is
// no reason to end a game, so the window backend ignores such errors.
#include <X11/Xlib.h>

namespace pc {

static int ignorexerror(Display*, XErrorEvent*) { return 0; }

void quietxerrors() { XSetErrorHandler(ignorexerror); }

// A lost connection: Xlib ends the program when its handler returns, so the
// one given must not return; it hands the end over to the game instead.
static void (*onlost)() = nullptr;

static int lostx(Display*) {
    if (onlost) onlost();
    return 0;
}

void onxconnectionlost(void (*lost)()) {
    onlost = lost;
    XSetIOErrorHandler(lostx);
}

}  // namespace pc
