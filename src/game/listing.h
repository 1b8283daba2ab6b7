// Game listings on the screen or the printer.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t movemode;
extern int16_t gmoves[1000];
extern int16_t cgame;

void outputgame();

}  // namespace kx
