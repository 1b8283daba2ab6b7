#include "game/gtp.h"

namespace kx {

int gtpmain() { return 0; }

}  // namespace kx
