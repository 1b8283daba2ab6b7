// The board: a flat array inside a ring of border squares, sizes and shapes.
#pragma once
#include <cstdint>

#include "state/board.h"

namespace kx {

// What a new board also clears on the floors above (the clock's totals,
// auto-play): handed down by the game at start.
extern void (*newboardhook)();

// The end sound, armed by every new board; the game's end plays it once.
extern int16_t endsound;

// What the rules show and ask on the way: they neither draw nor read keys.
// Handed down by the game at start; a hook left unset shows nothing, and a
// shown replay then goes through to the end without waiting.
struct RulesHooks {
    void (*piece)(int x, int y, int code);     // one square drawn: a flip as it turns
    void (*flash)(int x, int y, int colour);   // the piece just placed flashes
    void (*board)();                           // the whole board drawn again
    void (*click)();                           // a replay stops at an entry it cannot play
    void (*rebuilt)();                         // a rebuilt game is not over: the result rows cleared
    void (*replay)();                          // a shown replay begins: the screen and the comment
    void (*prompt)();                          // the replay's prompt, before each entry
    bool (*step)(int x, int y);                // the entry shown (x 0: a pass); true goes on
};
extern RulesHooks ruleshooks;

void newboard();
void mirrorset(int x, int y);

}  // namespace kx
