/*
 * Defines the list store and the cursors the search slides along it ply by ply, and binds the list
 * templates to PlainBoard.
 */
#include "engine/movelist.h"

#include "engine/plainboard.h"

namespace kx {

int16_t xmvx[kListSize + 7], xmvy[kListSize + 7], xmveval[kListSize + 7], xmvflip[kListSize];
int16_t *mvx = xmvx, *mvy = xmvy, *mveval = xmveval, *mvflip = xmvflip;
int16_t nmoves = 0, cmove = 0;
int16_t killerx = 0, killery = 0;

void genmoves() { PlainBoard::genmoves(); }
void picknextmove() { picknextmove<PlainBoard>(); }
void setkiller() { setkiller<PlainBoard>(); }

}  // namespace kx
