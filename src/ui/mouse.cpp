// The mouse driver calls, pointer to square, and the pop-up menu.
#include "ui/mouse.h"

#include "platform/pc.h"
#include "platform/place.h"
#include "state/board.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace kx {

// Zero switches the mouse off: showmouse, hidemouse and getmouse then make no driver call, and
// mousex and mousey keep their last values.
int16_t mouseflag = 1;
int16_t mbutton = 0, mousex = 0, mousey = 0;

const char gamemenu[] =
    " Help Screen (F10)[D]"
    " Pass/Show..  (F1)[;]"
    " Computer Go  (F2)[g]"
    " Auto Play    (F3)[=]"
    " Undo Move     (u)[u]"
    " Replay Game   (r)[r]"
    " Output Game   (o)[o]"
    " Save Game     (s)[s]"
    " Load Game     (l)[l]"
    " Q U I T     (ESC)[q]";

void mouse(int f, int& bx, int& cx, int& dx) {
    pc::mouse(f, bx, cx, dx);
}

void smouse(int f) {
    int bx = 0, cx = 0, dx = 0;
    mouse(f, bx, cx, dx);
}

void showmouse() {
    if (mouseflag) smouse(1);
}

void hidemouse() {
    if (mouseflag) smouse(2);
}

// The result is the driver's bit mask, 1 for the left button and 2 for the right, and 0 without a
// mouse because it is cleared first. Both buttons together give 3, which also ends the loop in
// mousemenu.
int getmouse() {
    mbutton = 0;
    if (mouseflag) {
        int bx = 0, cx = 0, dx = 0;
        mouse(3, bx, cx, dx);
        mbutton = static_cast<int16_t>(bx);
        mousex = static_cast<int16_t>(cx);
        mousey = static_cast<int16_t>(dx);
    }
    return mbutton;
}

// Rows and columns count from 1, which leaves 0 free to mean no square. topx and charx are in
// units of 8 pixels, topy and chary in single rows. With charx 6, a pointer 50 pixels right of the
// board's edge is in column 50 / 48 + 1 = 2.
int mouse2sqr(int px, int py) {
    const int column = (px - 8 * topx) / (8 * charx) + 1;
    const int row = (py - topy) / chary + 1;
    if (column < 1 || column > boardx || row < 1 || row > boardy) return 0;
    return row * bmult + column;
}

// Writes exactly n characters whatever the label's length, so the menu rows come out equally wide.
void printbit(const char* s, char stop, int n) {
    bool stopped = false;
    for (int i = 0; i < n; i++) {
        // A string that ends before the stop character is padded the same way.
        if (!stopped && (s[i] == stop || s[i] == 0)) stopped = true;
        printc(stopped ? ' ' : s[i]);
    }
}

static void spaces(int n) {
    for (int i = 0; i < n; i++) printc(' ');
}

static int strindex(const char* s, char c) {
    for (int i = 0; s[i]; i++)
        if (s[i] == c) return i;
    return -1;
}

void menuprint(int w, int n, const char* menu) {
    gotoxy(2, 1);
    spaces(w);
    const char* item = menu;
    for (int j = 1; j <= n; j++) {
        gotoxy(2, j + 1);
        printc(' ');
        printbit(item, '[', w - 1);
        const int close = strindex(item, ']');
        if (close < 0) return;
        item += close + 1;
    }
    gotoxy(2, n + 2);
    spaces(w);
    const int h = (n + 2) * chrsize;
    fillobject(0, 0, 1, h, 0xC0, 1);
    fillobject(w + 1, 0, 1, h, 0x03, 1);
    fillobject(0, 0, w + 2, 1, 0xFF, 1);
    fillobject(0, h, w + 2, 1, 0xFF, 1);
}

// The key character of item sel (1-based), or 0 when the string has no such item.
static int menukey(const char* menu, int sel) {
    const char* item = menu;
    for (int j = 1;; j++) {
        const int open = strindex(item, '[');
        if (open < 0) return 0;
        if (j == sel) return static_cast<unsigned char>(item[open + 1]);
        const int close = strindex(item, ']');
        if (close < 0) return 0;
        item += close + 1;
    }
}

int mousemenu(int w, int n, const char* menu) {
    int sel = 0;
    getpal(10);
    int cx, cy;
    getxy(cx, cy);
    hidemouse();
    menuprint(w, n, menu);
    showmouse();
    getpal(15);
    pc::setplace(pc::Place::menu);
    while (getmouse() == 2) {
        // Row 0 is the blank line above the items, so the quotient is already the 1-based item
        // number. With chrsize 14, mousey 30 gives 2, the item menuprint put on text row 3.
        int r = mousey / chrsize;
        if (mousex > 8 * w || mousey > (n + 1) * chrsize - 2 || r < 0) r = 0;
        if (r != sel) {
            // The pointer is hidden around each change, since the driver would otherwise put back
            // old pixels over the new mark when it moves.
            hidemouse();
            if (sel) {
                gotoxy(2, sel + 1);
                printc(' ');
            }
            sel = r;
            if (sel) {
                gotoxy(2, sel + 1);
                printc('*');
            }
            showmouse();
        }
        // Nothing changes until the pointer moves or the button is let go.
        pc::idleuntil(pc::ticks() + 1);
    }
    hidemouse();
    // The choice is passed on as if its key had been typed. With nothing chosen inkey stays as it
    // was. The pointer is left hidden on return.
    if (sel) inkey = static_cast<int16_t>(menukey(menu, sel));
    gotoxy(cx, cy);
    // One pixel row more than the text needs, for the frame's bottom line.
    fillobject(0, 0, w + 2, (n + 2) * chrsize + 1, 0, 0);
    return sel;
}

}  // namespace kx
