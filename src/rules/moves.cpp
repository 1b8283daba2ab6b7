#include "rules/moves.h"

namespace kx {

int16_t tpos, cxpos, cypos;
int16_t execmove;
int16_t islegal, nflip, ceval;
int16_t cdir;

void fevalpos() {}
void qevalpos() {}
void scanline() {}
void qscanline() {}

}  // namespace kx
