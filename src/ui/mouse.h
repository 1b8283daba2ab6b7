// Mouse and the pop-up menu.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t mouseflag;
extern int16_t mbutton, mousex, mousey;

// The game's pop-up menu: ten items, each a label and its key in brackets.
extern const char gamemenu[];

void mouse(int f, int& bx, int& cx, int& dx);
void smouse(int f);
void showmouse();
void hidemouse();
int getmouse();
int mouse2sqr(int px, int py);
void printbit(const char* s, char stop, int n);
void menuprint(int w, int n, const char* menu);
int mousemenu(int w, int n, const char* menu);

}  // namespace kx
