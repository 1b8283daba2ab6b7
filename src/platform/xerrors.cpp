// X protocol errors. Xlib's default handler prints the error and exits; a
// request about a window that changed under it (while being resized, say) is
// no reason to end a game, so the window backend ignores such errors.
#include <X11/Xlib.h>

namespace pc {

static int ignorexerror(Display*, XErrorEvent*) { return 0; }

void quietxerrors() { XSetErrorHandler(ignorexerror); }

}  // namespace pc
