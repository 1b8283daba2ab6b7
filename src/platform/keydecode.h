// Terminal input bytes to PC key codes, and the PC character set.
//
// Pure functions: no state, no I/O, so they can be tested and fuzzed alone.
#pragma once

#include "platform/charset.h"

#include <cstdint>

namespace pc {

// One key in the PC two-code form: a plain code (n = 1), or 0 and a scan
// code (n = 2); n = 0 when the bytes stood for nothing the PC keyboard has.
struct Keycodes {
    uint8_t code[2];
    int n;
};

// Decodes the key at the front of bytes[0..len). Returns how many bytes it
// took (at least 1 when len > 0), or 0 when the bytes so far begin an escape
// sequence that may go on and `more` says more bytes may still arrive; the
// caller then waits a little and calls again, with more = false once the
// wait is over, which decodes whatever is there (a lone ESC is then 27).
int keydecode(const uint8_t* bytes, int len, bool more, Keycodes& out);

// The PC code of an ncurses key (KEY_UP ...); false for keys it does not
// know. Plain byte values (below 256) are not keys for this function.
bool cursekey(int key, Keycodes& out);

// A key that ncurses reports by a code of its own, known only from the
// terminal's description (an extended key such as ka2 or kpADD, the keypad's
// 8 and + under xterm's, or kUP5, Ctrl-Up): the PC code of the bytes the
// description says it sends, as if they had come one by one. False when
// there are none, or they are not one key.
bool sequencekey(const char* bytes, Keycodes& out);

// The character code of a Unicode code point, or -1 when the PC has none.
int fromunicode(uint32_t cp);

}  // namespace pc
