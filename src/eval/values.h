// The square value table and the disc-count threshold.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t poseval[1000];
extern const int16_t vacval[10];
extern int16_t lowlimit;

void setalleval();
void setposeval(int x, int y, int v);
int getposeval(int x, int y);
void setcornval(int x, int y, int dx, int dy);
int vacantabout(int p);

}  // namespace kx
