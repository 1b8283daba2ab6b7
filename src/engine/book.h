// The opening book of the standard board.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t book[1000];
extern int16_t nbook, bookflag, bookmove, mirrord, mirrorxy;

int convgame(int code);
void findbookmove();

}  // namespace kx
