/* Resizes a window and waits for its repaint: polls the part of the window
 * that the new size uncovers until the program has drawn there.
 * Usage: repaint WINDOW-ID WIDTH HEIGHT X0 Y0 X1 Y1 (the part to watch, in
 * the new size's pixels; it must lie outside the old size). Prints the
 * milliseconds from the resize to the first drawn pixels (for the
 * measurements; the tests only ask whether it was drawn), or "never".
 * Exit status: 0 drawn, 1 nothing drawn within 30 seconds, 2 no display or
 * bad arguments. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long nowus(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

int main(int argc, char** argv) {
    if (argc != 8) {
        fprintf(stderr, "usage: repaint WINDOW-ID WIDTH HEIGHT X0 Y0 X1 Y1\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "repaint: cannot open the display\n");
        return 2;
    }
    Window w = (Window)strtoul(argv[1], NULL, 0);
    int width = atoi(argv[2]), height = atoi(argv[3]);
    int x0 = atoi(argv[4]), y0 = atoi(argv[5]), x1 = atoi(argv[6]), y1 = atoi(argv[7]);
    if (width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0) return 2;
    XResizeWindow(d, w, (unsigned)width, (unsigned)height);
    XSync(d, False);
    long long t0 = nowus();
    while (nowus() - t0 < 30000000) {
        XImage* img = XGetImage(d, w, x0, y0, (unsigned)(x1 - x0), (unsigned)(y1 - y0), AllPlanes, ZPixmap);
        int lit = 0;
        if (img) {
            for (int y = 0; y < y1 - y0; ++y)
                for (int x = 0; x < x1 - x0; ++x)
                    if ((XGetPixel(img, x, y) & 0xFFFFFF) != 0) ++lit;
            XDestroyImage(img);
        }
        if (lit >= 20) {
            printf("%lld\n", (nowus() - t0) / 1000);
            return 0;
        }
        struct timespec pause = {0, 2000000};
        nanosleep(&pause, NULL);
    }
    printf("never\n");
    return 1;
}
