// Board and piece drawing, the status column.
#include "ui/draw.h"

#include "eval/values.h"
#include "state/board.h"
#include "state/shared.h"
#include "ui/display.h"
#include "ui/text.h"

namespace kx {

int16_t charx = 6, chary = 38, topx = 1, topy = 2;
const uint8_t* sprites = disksprites;
int16_t Ssize = 912;
const char textchars[] = "-Ox #";
const char textchars2[] = ".WB #";

void initsprites(int flag) {
    const bool cga = xgamode == 0;
    if (flag) {
        charx = 3;
        chary = cga ? 10 : 18;
        // One sprite takes charx * chary bytes per plane: 3 * 18 * 4 = 216 on EGA/VGA, 3 * 10 = 30
        // on CGA.
        Ssize = cga ? 30 : 216;
        sprites = minisprites + (cga ? 864 : 0);
        return;
    }
    const bool large = boardx < 10;
    charx = large ? 6 : 3;
    if (cga) {
        chary = large ? 22 : 10;
        Ssize = large ? 132 : 30;
        // The sets lie end to end, five sprites each: 5 * 912 = 4560, then + 5 * 216 = 5640, then
        // + 5 * 132 = 6300.
        sprites = disksprites + (large ? 5640 : 6300);
    } else {
        chary = large ? 38 : 18;
        Ssize = large ? 912 : 216;
        sprites = disksprites + (large ? 0 : 4560);
    }
}

void putat(int x, int y, int code) {
    if (xgamode < 0) {
        tputat(x, y, code);
        return;
    }
    // topx and charx count bytes of eight pixels, topy and chary count pixel rows.
    object(topx + (x - 1) * charx, topy + (y - 1) * chary, charx, chary, sprites + code * Ssize);
}

void tputat(int x, int y, int code) {
    int cx, cy;
    getxy(cx, cy);
    // A square takes three text columns, and wider boards start further left: x = 1 is column 14
    // when boardx is 8, column 3 when it is 19.
    gotoxy(3 * x + 19 - boardx, y);
    printc(textchars[code]);
    gotoxy(cx, cy);
}

void bputat(int x, int y, int code) {
    if (code == -1) {
        const int p = y * bmult + x;
        // Only squares of the board and its ring are ever asked for; anything
        // else shows as a border square rather than reading off the array.
        code = (p >= 0 && p < kBoardCells) ? board[p] : -4;
        if (code < 0 || code > 4) code = 3;
    }
    putat(x, y, code);
}

void drawboard() {
    setalleval();
    for (int x = 1; x <= boardx; x++)
        for (int y = 1; y <= boardy; y++) bputat(x, y, -1);
}

void shutwindow(int w, int h) {
    // w counts byte columns and h text rows. The + 1 takes in a square covered only in part: 12
    // rows of 14 pixels over squares 38 high give 168 / 38 + 1 = 5.
    const int cols = w / charx + 1;
    const int rows = (h * chrsize) / chary + 1;
    for (int x = 1; x <= cols; x++)
        for (int y = 1; y <= rows; y++) bputat(x, y, -1);
}

void printpos(int x, int y) {
    printc(64 + x);
    printi(static_cast<int16_t>(y));
    printc(' ');
}

void printwside(const char* s, int row) {
    gotoxy(60, row);
    // Blanks columns 60 to 80 first, so that a shorter text leaves no tail of the old one.
    for (int i = 0; i < 21; i++) printc(' ');
    gotoxy(60, row);
    prints(s);
}

void printside(const char* s, int row) {
    gotoxy(60, row);
    prints(s);
}

void statline() {
    printwside("Cursor:", 20);
    printpos(pxpos, pypos);
}

}  // namespace kx
