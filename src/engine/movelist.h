// Move lists: the four-array store used as a stack, and best-first selection.
#pragma once
#include <cstdint>

namespace kx {

// Room for the lists of every ply of the deepest main-search line on the
// largest board: 40 plies of at most 361 moves, plus the unused entry 0.
constexpr int kListSize = 40 * 361 + 1;

extern int16_t xmvx[kListSize], xmvy[kListSize], xmveval[kListSize], xmvflip[kListSize];
extern int16_t *mvx, *mvy, *mveval, *mvflip;
extern int16_t nmoves, cmove;
extern int16_t killerx, killery;

void genmoves();
void picknextmove();
void setkiller();

}  // namespace kx
