#include "game/bench.h"

namespace kx {

int benchmain(int, char**) { return 0; }

}  // namespace kx
