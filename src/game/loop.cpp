#include "game/loop.h"

namespace kx {

int16_t pxpos = 1, pypos = 1;
int16_t twoplaymode = 0, automode = 0, cursorflag = 1;
int16_t kcmd = 0, inkey2 = 0;
int32_t lasttime = 0;
char gamenote[170];
char gin[100];

void game() {}
void passgo() {}

}  // namespace kx
