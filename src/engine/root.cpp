#include "engine/root.h"

namespace kx {

int16_t itereval, bxpos, bypos, solvedit, iqwas, percent;

void iterloop() {}
void premove() {}
int postmove() { return 0; }

}  // namespace kx
