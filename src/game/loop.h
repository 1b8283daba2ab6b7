// The game loop and its commands.
#pragma once
#include <cstdint>

#include "state/shared.h"

namespace kx {

extern int16_t twoplaymode, automode, cursorflag;
extern int16_t kcmd, inkey2;
extern int32_t lasttime;
extern char gin[100];

void game();
void passgo();

}  // namespace kx
