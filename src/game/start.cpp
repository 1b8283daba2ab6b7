#include "game/start.h"

namespace kx {

int16_t losemode = 0;
int16_t cmdkey = 0;

void main() {}
void titlescreen() {}
void showmodes() {}

}  // namespace kx
