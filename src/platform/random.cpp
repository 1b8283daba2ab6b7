// The program's one random-number generator.
#include "platform/pc.h"

namespace pc {

namespace {
uint32_t state = 1;
}

void seedrandom(uint32_t seed) { state = seed; }

int random() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

}  // namespace pc
