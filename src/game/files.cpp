#include "game/files.h"

namespace kx {

int16_t diskerror = 0;

void savegame() {}
void loadgame() {}
void fsavedata(const char*, const uint8_t*, int) {}
void floaddata(const char*, uint8_t*, int) {}
const char* checkgame(const uint8_t*, int) { return "not read"; }
void installgame(const uint8_t*, int) {}

}  // namespace kx
