#include "eval/values.h"

namespace kx {

int16_t poseval[1000];
const int16_t vacval[10] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3};
int16_t lowlimit = 2;

void setalleval() {}
void setposeval(int, int, int) {}
int getposeval(int, int) { return 0; }
void setcornval(int, int, int, int) {}
int vacantabout(int) { return 0; }

}  // namespace kx
