#include "ui/mouse.h"

namespace kx {

int16_t mouseflag = 1;
int16_t mbutton = 0, mousex = 0, mousey = 0;

void mouse(int, int& bx, int& cx, int& dx) { bx = cx = dx = 0; }
void smouse(int) {}
void showmouse() {}
void hidemouse() {}
int getmouse() { mbutton = 0; return 0; }
int mouse2sqr(int, int) { return 0; }
void printbit(const char*, char, int) {}
void menuprint(int, int, const char*) {}
int mousemenu(int, int, const char*) { return 0; }

}  // namespace kx
