// Program start, the title screen and the top-level loop.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t losemode;
extern int16_t cmdkey;

void main();
void titlescreen();
void showmodes();

}  // namespace kx
