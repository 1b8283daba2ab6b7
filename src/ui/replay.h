// The record on the screen, drawn for the rules (their hooks): the flash of
// a placed piece, the replay's screen, prompt and steps, the result rows of
// a rebuilt game.
#pragma once

namespace kx {

void flashpiece(int x, int y, int colour);
void clearresult();
void replayscreen();
void replayprompt();
// Shows the entry on row 20 (x 0: a pass) and waits for SPACE (true) or ESC
// (false); other keys are ignored.
bool replaystep(int x, int y);

}  // namespace kx
