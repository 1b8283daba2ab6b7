#include "ui/display.h"

namespace kx {

int16_t xgamode = 0;
int16_t chrsize = 8;
int16_t palmode = 0;

void graphmode(int) {}
void clrvdu() {}
void hardscroll(int) {}
void clrcol(int, int) {}
void palette(int, int) {}
int getpal(int) { return 1; }
void togglepalette() {}
void object(int, int, int, int, const uint8_t*) {}
void fillobject(int, int, int, int, int, int) {}

}  // namespace kx
