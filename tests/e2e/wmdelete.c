/* Asks a window to close the way a window manager does when its close
 * button is clicked: a WM_DELETE_WINDOW message, sent only if the window
 * takes part in that protocol. Usage: wmdelete WINDOW-ID.
 * Exit status: 0 sent, 1 the window does not take the message, 2 no display
 * or bad arguments. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: wmdelete WINDOW-ID\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "wmdelete: cannot open the display\n");
        return 2;
    }
    Window w = (Window)strtoul(argv[1], NULL, 0);
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Atom* list = NULL;
    int n = 0, takes = 0;
    if (XGetWMProtocols(d, w, &list, &n)) {
        for (int i = 0; i < n; ++i)
            if (list[i] == del) takes = 1;
        XFree(list);
    }
    if (!takes) {
        fprintf(stderr, "wmdelete: window %s does not take WM_DELETE_WINDOW\n", argv[1]);
        XCloseDisplay(d);
        return 1;
    }
    XEvent e = {0};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)del;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
