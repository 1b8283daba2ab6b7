#include "game/panel.h"

namespace kx {

int16_t nwhite = 0, nblack = 0, nsqrs = 0, gamestage = 0;
int16_t sqrx[kSquareList + 1], sqry[kSquareList + 1], sqrpos[kSquareList + 1];

void countpieces() {}
void gameover() {}

}  // namespace kx
