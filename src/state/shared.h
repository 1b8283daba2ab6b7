// The game's state that the floors below the game read: set by the game
// (the side panel's counts, the title screen's aim, the cursor, the comment)
// and kept here so that the engine, the values and the drawing see it
// without reaching up.
#pragma once
#include <cstdint>

namespace kx {

// Piece counts and the empty-square list, filled by countpieces.
constexpr int kSquareList = 400;

extern int16_t nwhite, nblack, nsqrs, gamestage;
extern int16_t sqrx[kSquareList + 1], sqry[kSquareList + 1], sqrpos[kSquareList + 1];

// Play to lose, chosen on the title screen.
extern int16_t losemode;

// The game loop's cursor square.
extern int16_t pxpos, pypos;

// The comment on the game, shown by a replay.
extern char gamenote[170];

}  // namespace kx
