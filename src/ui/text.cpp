/*
 * Printed text funnels through printc, which counts it in nprint and sends it to the printer or,
 * in the current textcolor, to the screen, as tprintflag chooses. The string and number printers
 * build on it, and linput echoes through it while editing a line from getkey. Numbers share
 * prbuffer for their digits, so what it holds lasts only until the next nonzero number.
 */
#include "ui/text.h"

#include "platform/pc.h"
#include "ui/display.h"

namespace kx {

int16_t tprintflag = 0;
int16_t nprint = 0;
int16_t inkey = 0;
int16_t prbuffer[20];

namespace {
// Digits least significant first into prbuffer, then printed in reverse.
// The magnitude is taken in 64 bits so that the most negative value prints
// correctly too.
void printdecimal(int64_t v) {
    if (v == 0) {
        printc('0');
        return;
    }
    if (v < 0) {
        printc('-');
        v = -v;
    }
    int n = 0;
    while (v != 0) {
        prbuffer[n++] = static_cast<int16_t>(v % 10 + 48);
        v /= 10;
    }
    while (n > 0) printc(prbuffer[--n]);
}
}  // namespace

void gotoxy(int x, int y) { pc::setcursor(x - 1, y - 1); }

void getxy(int& x, int& y) {
    pc::getcursor(x, y);
    ++x;
    ++y;
}

void printc(int c) {
    ++nprint;
    if (tprintflag)
        pc::printer(static_cast<uint8_t>(c));
    else
        pc::teletype(static_cast<uint8_t>(c), static_cast<uint8_t>(textcolor));
}

void prints(const char* s) {
    for (; *s; ++s) {
        printc(static_cast<unsigned char>(*s));
        if (*s == 10) printc(13);
    }
}

void printi(int16_t v) { printdecimal(v); }

void printl(int32_t v) { printdecimal(v); }

void printsi(const char* s, int16_t v) {
    prints(s);
    printi(v);
}

int getkey() { return pc::getkey(); }

// buf needs max + 1 bytes, since the closing zero may land at buf[max]. On return inkey is 13, or
// 27 with buf emptied.
void linput(char* buf, int max) {
    int i = 0;
    buf[0] = 0;
    int k;
    do {
        printc(95);
        printc(8);
        do {
            k = getkey();
        } while (k == 0);
        inkey = static_cast<int16_t>(k);
        buf[i] = 0;
        if (k >= 128) {
            // ignored
        } else if (k < 32) {
            // The first space wipes the underscore, two steps back reach the deleted character,
            // the second space blanks it, and the last step back leaves the cursor there for the
            // next underscore.
            if (k == 8 && i > 0) {
                buf[--i] = 0;
                printc(32);
                printc(8);
                printc(8);
                printc(32);
                printc(8);
            }
        } else if (i < max) {
            printc(k);
            buf[i++] = static_cast<char>(k);
        }
    } while (k != 13 && k != 27);
    prints(" \n");
    if (k == 27) buf[0] = 0;
}

int inchr(const char* s, int c) {
    unsigned char want = static_cast<unsigned char>(c & 0xFF);
    if (want == 0) return -1;
    for (int i = 0; s[i]; ++i)
        if (static_cast<unsigned char>(s[i]) == want) return i;
    return -1;
}

}  // namespace kx
