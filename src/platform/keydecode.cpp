#include "platform/keydecode.h"

#include <curses.h>

#include <cstring>

namespace pc {

int fromunicode(uint32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    for (int c = 0x80; c < 0x100; ++c)
        if (cp437[c] == cp) return c;
    return -1;
}

namespace {

enum : uint8_t {
    kF1 = 0x3B, kF11 = 0x85, kF12 = 0x86, kShiftTab = 0x0F,
    kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kCentre = 0x4C,
    kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53,
};

void plain(Keycodes& out, uint8_t c) { out.code[0] = c; out.code[1] = 0; out.n = 1; }
void ext(Keycodes& out, uint8_t scan) { out.code[0] = 0; out.code[1] = scan; out.n = 2; }
void none(Keycodes& out) { out.code[0] = out.code[1] = 0; out.n = 0; }

// The PC gives Alt with a letter or digit as 0 and the key's scan code.
int altscan(uint8_t c) {
    static const uint8_t letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (c >= 'a' && c <= 'z') return letters[c - 'a'];
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    if (c >= '1' && c <= '9') return 0x78 + (c - '1');
    if (c == '0') return 0x81;
    if (c == '-') return 0x82;
    if (c == '=') return 0x83;
    return -1;
}

// The number in "CSI n ~" and its relatives (rxvt ends them with $ ^ @).
void tildekey(int n, Keycodes& out) {
    switch (n) {
    case 1: case 7: ext(out, kHome); return;
    case 2: ext(out, kIns); return;
    case 3: ext(out, kDel); return;
    case 4: case 8: ext(out, kEnd); return;
    case 5: ext(out, kPgUp); return;
    case 6: ext(out, kPgDn); return;
    case 23: ext(out, kF11); return;
    case 24: ext(out, kF12); return;
    default: break;
    }
    if (n >= 11 && n <= 15) { ext(out, static_cast<uint8_t>(kF1 + n - 11)); return; }
    if (n >= 17 && n <= 21) { ext(out, static_cast<uint8_t>(kF1 + 5 + n - 17)); return; }
    none(out);
}

// Final letters shared by CSI and SS3 sequences; modifiers are ignored so
// that Shift or Ctrl with a cursor key still moves.
bool letterkey(uint8_t f, Keycodes& out) {
    switch (f) {
    case 'A': ext(out, kUp); return true;
    case 'B': ext(out, kDown); return true;
    case 'C': ext(out, kRight); return true;
    case 'D': ext(out, kLeft); return true;
    case 'E': case 'G': ext(out, kCentre); return true;
    case 'H': ext(out, kHome); return true;
    case 'F': ext(out, kEnd); return true;
    case 'P': case 'Q': case 'R': case 'S': ext(out, static_cast<uint8_t>(kF1 + f - 'P')); return true;
    case 'Z': ext(out, kShiftTab); return true;
    default: return false;
    }
}

// Application keypad keys sent as SS3 with a lower-case final.
bool keypadkey(uint8_t f, Keycodes& out) {
    if (f >= 'p' && f <= 'y') { plain(out, static_cast<uint8_t>('0' + f - 'p')); return true; }
    switch (f) {
    case 'M': plain(out, 13); return true;
    case 'j': plain(out, '*'); return true;
    case 'k': plain(out, '+'); return true;
    case 'l': plain(out, ','); return true;
    case 'm': plain(out, '-'); return true;
    case 'n': plain(out, '.'); return true;
    case 'o': plain(out, '/'); return true;
    case 'X': plain(out, '='); return true;
    default: return false;
    }
}

// ESC [ ... : parameters 30h-3Fh, intermediates 20h-2Fh, one final 40h-7Eh.
int decodecsi(const uint8_t* b, int len, bool more, Keycodes& out) {
    none(out);
    // Linux console function keys: ESC [ [ A .. ESC [ [ E.
    if (len >= 3 && b[2] == '[') {
        if (len == 3) { if (more) return 0; return 3; }
        if (b[3] >= 'A' && b[3] <= 'E') ext(out, static_cast<uint8_t>(kF1 + b[3] - 'A'));
        return 4;
    }
    int first = -1;   // the first numeric parameter
    int value = 0;
    bool digits = false;
    bool infirst = true;
    int i = 2;
    for (; i < len; ++i) {
        uint8_t c = b[i];
        if (c >= '0' && c <= '9') {
            if (infirst) { value = value * 10 + (c - '0'); if (value > 9999) value = 9999; digits = true; }
            continue;
        }
        if (c >= 0x3A && c <= 0x3F) {   // ; : < = > ?
            if (infirst) { first = digits ? value : -1; infirst = false; }
            continue;
        }
        if (c == '$') break;            // rxvt's shifted keys end here
        if (c >= 0x20 && c <= 0x2F) continue;
        break;
    }
    if (i >= len) {
        if (more) return 0;
        return len;                     // cut short: swallow it
    }
    uint8_t f = b[i];
    if (infirst) first = digits ? value : -1;
    if (f < 0x20 || f > 0x7E) {
        // Not a sequence after all: ESC [ stands alone, the rest is typed.
        return 2;
    }
    if (f == '~' || f == '$' || f == '^' || f == '@') {
        if (first >= 0) tildekey(first, out);
        return i + 1;
    }
    letterkey(f, out);
    return i + 1;
}

// ESC O x, possibly with a modifier digit before x.
int decodess3(const uint8_t* b, int len, bool more, Keycodes& out) {
    none(out);
    int i = 2;
    while (i < len && b[i] >= '0' && b[i] <= '9' && i < 4) ++i;
    if (i >= len) {
        if (more) return 0;
        // ESC O and nothing: Alt-O.
        if (len == 2) { ext(out, static_cast<uint8_t>(altscan('O'))); return 2; }
        return len;
    }
    if (!keypadkey(b[i], out)) letterkey(b[i], out);
    return i + 1;
}

// One UTF-8 character to the PC code of the same character, if there is one.
int decodeutf8(const uint8_t* b, int len, bool more, Keycodes& out) {
    none(out);
    uint8_t c = b[0];
    int need;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { need = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { need = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { need = 4; cp = c & 0x07; }
    else return 1;                      // stray continuation or invalid lead
    for (int i = 1; i < need; ++i) {
        if (i >= len) return more ? 0 : len;
        if ((b[i] & 0xC0) != 0x80) return i;   // broken: drop what came so far
        cp = (cp << 6) | (b[i] & 0x3F);
    }
    int pc = fromunicode(cp);
    if (pc >= 0x80) plain(out, static_cast<uint8_t>(pc));
    return need;
}

}  // namespace

int keydecode(const uint8_t* b, int len, bool more, Keycodes& out) {
    none(out);
    if (len <= 0) return 0;
    uint8_t c = b[0];
    if (c != 27) {
        if (c == 127 || c == 8) plain(out, 8);
        else if (c == 10 || c == 13) plain(out, 13);
        else if (c == 0) ext(out, 0x03);          // Ctrl-@ (Ctrl-Space)
        else if (c < 0x80) plain(out, c);
        else return decodeutf8(b, len, more, out);
        return 1;
    }
    if (len == 1) {
        if (more) return 0;
        plain(out, 27);
        return 1;
    }
    uint8_t n = b[1];
    if (n == '[') return decodecsi(b, len, more, out);
    if (n == 'O') return decodess3(b, len, more, out);
    if (n >= 0x20 && n < 0x7F) {
        int scan = altscan(n);
        if (scan >= 0) ext(out, static_cast<uint8_t>(scan));
        return 2;
    }
    // ESC followed by another control code or ESC: a lone ESC, the rest
    // decodes on its own.
    plain(out, 27);
    return 1;
}

bool sequencekey(const char* bytes, Keycodes& out) {
    none(out);
    if (!bytes) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    const int len = static_cast<int>(std::strlen(bytes));
    if (len > 0 && keydecode(b, len, false, out) == len && out.n > 0) return true;
    none(out);
    return false;
}

bool cursekey(int key, Keycodes& out) {
    none(out);
    if (key >= KEY_F(1) && key <= KEY_F(10)) { ext(out, static_cast<uint8_t>(kF1 + key - KEY_F(1))); return true; }
    switch (key) {
    case KEY_F(11): ext(out, kF11); return true;
    case KEY_F(12): ext(out, kF12); return true;
    case KEY_UP: ext(out, kUp); return true;
    case KEY_DOWN: ext(out, kDown); return true;
    case KEY_LEFT: ext(out, kLeft); return true;
    case KEY_RIGHT: ext(out, kRight); return true;
    case KEY_HOME: case KEY_A1: ext(out, kHome); return true;
    case KEY_END: case KEY_C1: case KEY_LL: ext(out, kEnd); return true;
    case KEY_PPAGE: case KEY_A3: ext(out, kPgUp); return true;
    case KEY_NPAGE: case KEY_C3: ext(out, kPgDn); return true;
    case KEY_B2: case KEY_BEG: case KEY_SBEG: ext(out, kCentre); return true;
    case KEY_IC: ext(out, kIns); return true;
    case KEY_DC: ext(out, kDel); return true;
    case KEY_BTAB: ext(out, kShiftTab); return true;
    case KEY_BACKSPACE: plain(out, 8); return true;
    case KEY_ENTER: plain(out, 13); return true;
    // Shifted cursor keys: the PC gives the plain ones.
    case KEY_SLEFT: ext(out, kLeft); return true;
    case KEY_SRIGHT: ext(out, kRight); return true;
    case KEY_SR: ext(out, kUp); return true;
    case KEY_SF: ext(out, kDown); return true;
    case KEY_SHOME: ext(out, kHome); return true;
    case KEY_SEND: ext(out, kEnd); return true;
    case KEY_SDC: ext(out, kDel); return true;
    case KEY_SIC: ext(out, kIns); return true;
    case KEY_SNEXT: ext(out, kPgDn); return true;
    case KEY_SPREVIOUS: ext(out, kPgUp); return true;
    default: return false;
    }
}

}  // namespace pc
