#include "engine/book.h"

namespace kx {

int16_t book[1000];
int16_t nbook = 999, bookflag = 1, bookmove = 0, mirrord = 0, mirrorxy = 0;

int convgame(int code) { return code & 1023; }
void findbookmove() { bookmove = 0; }

}  // namespace kx
