// Program start, the title screen and the top-level loop.
#pragma once
#include <cstdint>

#include "state/shared.h"

namespace kx {

extern int16_t cmdkey;
// Set when a graphics mode was chosen on a backend that shows text only.
extern int16_t textfallback;

// What the rules and the engine show and ask on the way, and what a new
// board clears up here: handed down once at start by each way in (the game,
// the bench, the engine protocol), and by the tests.
void hookfloors();
void main();
void titlescreen();
void showmodes();
// Ctrl-C from any screen or prompt: ends the program as Ctrl-C on the title
// screen does (text mode 3, then out). For pc::onbreak.
[[noreturn]] void breakexit();

}  // namespace kx
