#include "ui/text.h"

namespace kx {

int16_t tprintflag = 0;
int16_t nprint = 0;
int16_t inkey = 0;
int16_t prbuffer[20];

void gotoxy(int, int) {}
void getxy(int& x, int& y) { x = y = 1; }
void printc(int) { ++nprint; }
void prints(const char*) {}
void printi(int16_t) {}
void printl(int32_t) {}
void printsi(const char*, int16_t) {}
int getkey() { return 0; }
void linput(char* buf, int) { buf[0] = 0; }
int inchr(const char*, int) { return -1; }

}  // namespace kx
