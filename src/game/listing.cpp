#include "game/listing.h"

namespace kx {

int16_t movemode = 0;
int16_t gmoves[1000];
int16_t cgame = 0;

void outputgame() {}

}  // namespace kx
