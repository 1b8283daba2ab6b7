#include "engine/endgame.h"

namespace kx {

int16_t oldsqrs, csqr;

void fastsearch() {}
void fcompmove() {}
void fuptree() {}
void lastmove() {}

}  // namespace kx
