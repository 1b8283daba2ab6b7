// The terminal backend: text mode through ncurses, keys from the terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc.h"

namespace pc {

// Takes over the terminal on standard input and output (raw mode, the
// alternate screen) until shutdown. Returns nullptr with the reason in `why`
// when there is no usable terminal.
Backend* openterminal(std::string& why);

// The curses colour number of a PC colour (0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 light grey, +8 bright) on a terminal with
// `colours` colours: its bright half where there are 16, else the dark one.
int cursescolour(int pc, int colours);

// How one PC attribute byte is shown on a terminal with `colours` colours and
// `pairs` colour pairs: the pair number (pair 0 is light grey on black), and
// bold standing in for a bright foreground where there are fewer than 16
// colours, reverse video standing in for colour where there is none.
struct Cellstyle {
    int pair;
    bool bold;
    bool reverse;
};
Cellstyle cellstyle(uint8_t attr, int colours, int pairs);

// The text row (0-based) that a terminal of 24 rows leaves out, given the
// text cells (B800h) and the cursor's row: row 25 while nothing is written
// there and the cursor is elsewhere; else row 24 when it is blank (row 25
// then shows on the last line, in place of it); else row 1, which a
// terminal scrolling on would lose first.
int hiddenrow(const uint8_t* cells, int cursorrow);

}  // namespace pc
