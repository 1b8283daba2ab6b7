// The move test: legality, captures, flips and the move's score.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t tpos, cxpos, cypos;
extern int16_t execmove;
extern int16_t islegal, nflip, ceval;
extern int16_t cdir;

void fevalpos();
void qevalpos();
void scanline();
void qscanline();

}  // namespace kx
