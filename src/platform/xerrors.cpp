// X protocol errors. Xlib's default handler prints the error and exits; a
// request about a window that changed under it (while being resized, say) is
// no reason to end a game, so the window backend ignores such errors.
// Also the one X event SDL passes over: the window destroyed by another
// client.
#include <SDL.h>
#include <SDL_syswm.h>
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

// The X window behind the SDL window, 0 on other drivers.
static ::Window watched = 0;

void watchxwindow(SDL_Window* w) {
    watched = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
        watched = info.info.x11.window;
        // The system's own events come through as well, this one among them.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
}

bool xwindowdestroyed(const SDL_SysWMmsg* m) {
    return watched != 0 && m && m->subsystem == SDL_SYSWM_X11 && m->msg.x11.event.type == DestroyNotify &&
           m->msg.x11.event.xdestroywindow.window == watched;
}

}  // namespace pc
