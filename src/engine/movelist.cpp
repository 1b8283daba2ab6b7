#include "engine/movelist.h"

namespace kx {

int16_t xmvx[kListSize], xmvy[kListSize], xmveval[kListSize], xmvflip[kListSize];
int16_t *mvx = xmvx, *mvy = xmvy, *mveval = xmveval, *mvflip = xmvflip;
int16_t nmoves = 0, cmove = 0;
int16_t killerx = 0, killery = 0;

void genmoves() { nmoves = 0; }
void picknextmove() {}
void setkiller() {}

}  // namespace kx
