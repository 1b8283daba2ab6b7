#include "game/computer.h"

namespace kx {

void execcomp() {}

}  // namespace kx
