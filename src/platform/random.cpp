// The program's one random-number generator.
#include "platform/pc.h"

namespace pc {

namespace {
constexpr uint32_t firstseed = 1;
uint32_t state = firstseed;
}

void seedrandom(uint32_t seed) { state = seed; }

int random() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

void resetrandom() { state = firstseed; }

}  // namespace pc
