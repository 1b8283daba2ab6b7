// The exact search of the last few empty squares.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t oldsqrs, csqr;

void fastsearch();   // compact the square list, fcompmove, restore nsqrs
void fcompmove();
void fuptree();
void lastmove();

}  // namespace kx
