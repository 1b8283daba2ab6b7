// Text output and keyboard input.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t tprintflag;
extern int16_t nprint;
extern int16_t inkey;
extern int16_t prbuffer[20];

void gotoxy(int x, int y);           // 1-based column, row
void getxy(int& x, int& y);          // 1-based cursor position
void printc(int c);
void prints(const char* s);
void printi(int16_t v);
void printl(int32_t v);
void printsi(const char* s, int16_t v);
int getkey();
void linput(char* buf, int max);
int inchr(const char* s, int c);

}  // namespace kx
