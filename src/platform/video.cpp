// Video adapter and the BIOS video service: text cells and CGA banks at
// B800h, four EGA planes at A000h, palette registers, cursor and teletype.
#include <algorithm>
#include <cstring>

#include "platform/internal.h"
#include "platform/pc.h"

namespace pc {

// In mode 3 this holds character and attribute byte pairs; in mode 6 the same memory holds two
// banks of pixel lines, even lines first, odd lines from 0x2000.
uint8_t b800[0x8000];
uint8_t planes[4][0x10000];
uint8_t palreg[16];
int videomode = 0x03;
// Bit p lets vgawrite change plane p; planes with a clear bit keep their byte.
uint8_t mapmask = 0x0F;
uint8_t setreset = 0;
uint8_t enablesr = 0;

namespace {

const uint8_t defaultpalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

constexpr int cols = 80;
constexpr int rows = 25;
constexpr int egabytes = 80 * 350;   // one plane of mode 10h
constexpr int cgabank = 0x2000;
// A bank shows 100 lines, 8000 of its 8192 bytes, so usedb800 gives 8192 + 8000 = 16192 in mode 6,
// the gap after the first bank included.
constexpr int cgabankbytes = 80 * 100;

int cursorcol = 0, cursorrow = 0;
// Pixels cannot be read back as characters, so drawchar also notes each one here for textat;
// scrollup moves it along with the picture.
uint8_t shadow[rows][cols];          // what teletype wrote, graphics modes
bool changed = true;

// What the backend was last asked to show.
struct Shown {
    // No real mode is -1, so the first differs() after a reset reports a change.
    int mode = -1;
    int col = -1, row = -1;
    bool pointer = false;
    uint8_t pal[16] = {};
    uint8_t text[0x8000] = {};
    uint8_t ega[4][egabytes] = {};
};
Shown shown;

// The bytes of video memory that make the current picture.
int usedb800() { return videomode == 0x06 ? cgabank + cgabankbytes : cols * rows * 2; }

// Finds changes made without setting the changed flag, such as direct writes to b800 or palreg.
// The mode is compared first, because remember() saves only the memory the current mode shows and
// the other copies may be stale.
bool differs() {
    if (shown.mode != videomode || shown.col != cursorcol || shown.row != cursorrow ||
        shown.pointer != pointervisible() || std::memcmp(shown.pal, palreg, 16) != 0)
        return true;
    if (videomode == 0x10) {
        for (int p = 0; p < 4; ++p)
            if (std::memcmp(shown.ega[p], planes[p], egabytes) != 0) return true;
        return false;
    }
    return std::memcmp(shown.text, b800, usedb800()) != 0;
}

void remember() {
    shown.mode = videomode;
    shown.col = cursorcol;
    shown.row = cursorrow;
    shown.pointer = pointervisible();
    std::memcpy(shown.pal, palreg, 16);
    if (videomode == 0x10) {
        for (int p = 0; p < 4; ++p) std::memcpy(shown.ega[p], planes[p], egabytes);
    } else {
        std::memcpy(shown.text, b800, usedb800());
    }
}

// Even lines lie in the first bank, odd ones in the second: y = 3, x = 5 gives 80 + 8192 + 5 =
// 8277.
int cgaoffset(int y, int x) { return (y / 2) * 80 + (y % 2) * cgabank + x; }

// Moves the whole screen up one text row; the new bottom row is blank.
void scrollup() {
    if (videomode == 0x10) {
        const int step = 14 * cols;
        for (int p = 0; p < 4; ++p) {
            std::memmove(planes[p], planes[p] + step, egabytes - step);
            std::memset(planes[p] + egabytes - step, 0, step);
        }
    } else if (videomode == 0x06) {
        const int step = 4 * cols;   // 8 pixel rows: 4 in each bank
        for (int bank = 0; bank < 2; ++bank) {
            uint8_t* base = b800 + bank * cgabank;
            std::memmove(base, base + step, cgabankbytes - step);
            std::memset(base + cgabankbytes - step, 0, step);
        }
    } else {
        // The BIOS blanks the new row with the attribute under the cursor.
        uint8_t attr = b800[(cursorrow * cols + cursorcol) * 2 + 1];
        std::memmove(b800, b800 + cols * 2, (rows - 1) * cols * 2);
        for (int c = 0; c < cols; ++c) {
            b800[((rows - 1) * cols + c) * 2] = ' ';
            b800[((rows - 1) * cols + c) * 2 + 1] = attr;
        }
    }
    std::memmove(shadow[0], shadow[1], (rows - 1) * cols);
    std::memset(shadow[rows - 1], 0, cols);
    changed = true;
}

void drawchar(int col, int row, uint8_t ch, uint8_t colour) {
    if (videomode == 0x10) {
        const uint8_t* g = glyph(14, ch);
        for (int r = 0; r < 14; ++r) {
            int off = (row * 14 + r) * cols + col;
            // Plane p gets the glyph row where bit p of the colour is set and zero elsewhere, so
            // the cell's old background is wiped too. Colour 5 draws in planes 0 and 2 and clears
            // 1 and 3.
            for (int p = 0; p < 4; ++p) planes[p][off] = (colour >> p) & 1 ? g[r] : 0;
        }
        shadow[row][col] = ch;
    } else if (videomode == 0x06) {
        const uint8_t* g = glyph(8, ch);
        for (int r = 0; r < 8; ++r) b800[cgaoffset(row * 8 + r, col)] = g[r];
        shadow[row][col] = ch;
    } else {
        // Text mode leaves the cell's attribute alone, so the colour argument has no effect here.
        b800[(row * cols + col) * 2] = ch;
    }
    changed = true;
}

void linefeed() {
    if (++cursorrow >= rows) {
        cursorrow = rows - 1;
        scrollup();
    }
}

// A short beep on the speaker, unless a tone is playing already.
void bell() {
    if (speakeron()) return;
    // The backend takes a PIT divisor, here 1491 for about 800 Hz. Calling it directly leaves the
    // speaker's own state untouched, so speakeron() does not count this beep.
    backend()->tone(1193182 / 800);
    waituntil(nowms() + 120);
    backend()->tone(speakeron() ? speakerdivisor() : 0);
}

}  // namespace

void markchanged() { changed = true; }

// With the flag set, the slower memory comparison is skipped. The flag is cleared before
// present(), so a change marked during that call is kept for the next one.
void presentifchanged() {
    if (!changed && !differs()) return;
    remember();
    changed = false;
    backend()->present();
}

void vgawrite(uint32_t offset, uint8_t value) {
    uint32_t off = offset & 0xFFFF;
    for (int p = 0; p < 4; ++p) {
        if (!((mapmask >> p) & 1)) continue;
        // A plane enabled here ignores the value and is filled from its setreset bit: with
        // enablesr 0x0F, setreset 0x05 and all planes mapped, planes 0 and 2 get 0xFF, 1 and 3 get
        // 0.
        if ((enablesr >> p) & 1)
            planes[p][off] = (setreset >> p) & 1 ? 0xFF : 0x00;
        else
            planes[p][off] = value;
    }
    changed = true;
}

void setmode(int mode) {
    // Any mode other than 6 and 10h falls back to text mode 3.
    videomode = (mode == 0x06 || mode == 0x10) ? mode : 0x03;
    std::memset(b800, 0, sizeof b800);
    std::memset(planes, 0, sizeof planes);
    if (videomode == 0x03) {
        for (int i = 0; i < cols * rows; ++i) {
            b800[i * 2] = ' ';
            b800[i * 2 + 1] = 0x07;
        }
    }
    std::memset(shadow, 0, sizeof shadow);
    std::memcpy(palreg, defaultpalette, 16);
    mapmask = 0x0F;
    setreset = 0;
    enablesr = 0;
    cursorcol = cursorrow = 0;
    changed = true;
}

// The machine starts in text mode, as a PC does.
namespace {
// Runs during static initialization; what setmode touches is defined above with constant values,
// so it is ready by then.
struct Boot {
    Boot() { setmode(0x03); }
} boot;
}  // namespace

void setcursor(int col, int row) {
    // drawchar and scrollup index memory by the cursor without checking it, so it must stay within
    // 80 x 25.
    cursorcol = std::clamp(col, 0, cols - 1);
    cursorrow = std::clamp(row, 0, rows - 1);
    changed = true;
}

void getcursor(int& col, int& row) {
    col = cursorcol;
    row = cursorrow;
}

void teletype(uint8_t ch, uint8_t colour) {
    switch (ch) {
    case 7:
        bell();
        return;
    case 8:
        // Backspace only moves the cursor: it erases nothing and stops at column 0.
        if (cursorcol > 0) --cursorcol;
        break;
    case 10:
        linefeed();
        break;
    case 13:
        cursorcol = 0;
        break;
    default:
        drawchar(cursorcol, cursorrow, ch, colour);
        // The wrap comes at once, not with the next character, so writing the bottom right cell
        // scrolls the screen.
        if (++cursorcol >= cols) {
            cursorcol = 0;
            linefeed();
        }
        break;
    }
    changed = true;
}

void setpalette(int reg, int value) {
    palreg[reg & 15] = static_cast<uint8_t>(value & 0x3F);
    changed = true;
}

int getpalette(int reg) { return palreg[reg & 15]; }

// Bits 0 to 2 add 0xAA to blue, green and red, bits 3 to 5 add 0x55. Value 20 sets bits 2 and 4,
// giving 0xAA5500.
uint32_t egargb(int value) {
    auto level = [value](int hi, int lo) {
        return ((value >> hi) & 1) * 0xAAu + ((value >> lo) & 1) * 0x55u;
    };
    return (level(2, 5) << 16) | (level(1, 4) << 8) | level(0, 3);
}

void screensize(int& width, int& height) {
    width = 640;
    height = videomode == 0x10 ? 350 : videomode == 0x06 ? 200 : 400;
}

void renderline(int y, uint32_t* out) {
    if (videomode == 0x10) {
        uint32_t colours[16];
        for (int i = 0; i < 16; ++i) colours[i] = egargb(palreg[i]);
        for (int off = y * cols; off < (y + 1) * cols; ++off) {
            for (int bit = 0; bit < 8; ++bit) {
                int mask = 0x80 >> bit, c = 0;
                for (int p = 0; p < 4; ++p)
                    if (planes[p][off] & mask) c |= 1 << p;
                *out++ = colours[c];
            }
        }
    } else if (videomode == 0x06) {
        for (int x = 0; x < cols; ++x) {
            uint8_t b = b800[cgaoffset(y, x)];
            for (int bit = 0; bit < 8; ++bit) *out++ = (b & (0x80 >> bit)) ? 0xFFFFFFu : 0u;
        }
    } else {
        int row = y / 16, line = y % 16;
        for (int col = 0; col < cols; ++col) {
            uint8_t ch = b800[(row * cols + col) * 2], attr = b800[(row * cols + col) * 2 + 1];
            // The background uses three bits, so attribute bit 7 has no effect: 0x1F and 0x9F both
            // give palette entry 15 on entry 1.
            uint32_t fg = egargb(palreg[attr & 15]), bg = egargb(palreg[(attr >> 4) & 7]);
            uint8_t bits = glyph(16, ch)[line];
            for (int bit = 0; bit < 8; ++bit) *out++ = (bits & (0x80 >> bit)) ? fg : bg;
        }
    }
}

void renderscreen(uint32_t* out) {
    int w = 640, h = 400;
    screensize(w, h);
    for (int y = 0; y < h; ++y) renderline(y, out + static_cast<size_t>(y) * 640);
}

// Copies the video memory behind pixel line y and returns its length; mem needs room for 320
// bytes, the mode 10h case. In text mode the 16 lines of a row give the same 160 bytes, and the
// palette and font are not included.
int linesource(int y, uint8_t* mem) {
    if (videomode == 0x10) {
        for (int p = 0; p < 4; ++p) std::memcpy(mem + p * cols, planes[p] + y * cols, cols);
        return 4 * cols;
    }
    if (videomode == 0x06) {
        std::memcpy(mem, b800 + cgaoffset(y, 0), cols);
        return cols;
    }
    std::memcpy(mem, b800 + (y / 16) * cols * 2, cols * 2);
    return cols * 2;
}

uint8_t textat(int col, int row) {
    if (col < 0 || col >= cols || row < 0 || row >= rows) return 0;
    if (videomode == 0x03) return b800[(row * cols + col) * 2];
    return shadow[row][col];
}

std::string textrow(int row) {
    std::string s(cols, ' ');
    for (int c = 0; c < cols; ++c) {
        uint8_t ch = textat(c, row);
        // Cells holding 0 stay spaces, so the result is 80 characters long whatever was written.
        if (ch) s[c] = static_cast<char>(ch);
    }
    return s;
}

void resetvideo() {
    setmode(0x03);
    // Forgets the last picture, so the next comparison cannot match one from before the reset.
    shown = Shown{};
}

}  // namespace pc
