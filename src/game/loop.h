// The game loop and its commands.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t pxpos, pypos;
extern int16_t twoplaymode, automode, cursorflag;
extern int16_t kcmd, inkey2;
extern int32_t lasttime;
extern char gamenote[170];
extern char gin[100];

void game();
void passgo();

}  // namespace kx
