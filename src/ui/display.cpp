/*
 * Switches the screen between text, CGA and EGA/VGA modes and copies or fills blocks of pixels,
 * with xgamode choosing the path. clrvdu sets the mode together with chrsize, so it has to run
 * after xgamode changes and before graphics are drawn. Both block routines finish with set/reset
 * off on EGA/VGA and all four planes open, the state that plain writes need.
 */
#include "ui/display.h"

#include "platform/pc.h"

namespace kx {

int16_t xgamode = 0;
int16_t chrsize = 8;
int16_t palmode = 0;
uint16_t Vdu = 0xB800;
int16_t textcolor = 15;

namespace {
constexpr uint16_t sequencer = 0x3C4;
constexpr uint16_t graphics = 0x3CE;

// The interlaced CGA byte for pixel row y, byte column x.
uint8_t& cgabyte(int y, int x) {
    // Even rows start at 0 and odd rows at 0x2000, 80 bytes to a row: y = 3, x = 5 is 80 + 8192 +
    // 5 = 8277.
    return pc::b800[((y / 2) * 80 + (y % 2) * 0x2000 + x) & 0x7FFF];
}
}  // namespace

void graphmode(int m) { pc::setmode(m); }

void clrvdu() {
    chrsize = 8;
    if (xgamode > 0) {
        Vdu = 0xA000;
        graphmode(0x10);
        getpal(15);
        chrsize = 14;
        // Map mask 0x0F opens all four planes, and with set/reset off the zeros written below
        // reach each of them.
        pc::outpw(sequencer, 0x0F02);
        pc::outpw(graphics, 0x0000);
        pc::outpw(graphics, 0x0001);
        for (uint32_t i = 0; i < 32767; ++i) {
            pc::vgawrite(2 * i, 0);
            pc::vgawrite(2 * i + 1, 0);
        }
    } else if (xgamode == 0) {
        Vdu = 0xB800;
        graphmode(0x06);
    } else {
        graphmode(0x03);
    }
}

void hardscroll(int flag) {
    if (flag) clrvdu();
}

void clrcol(int attr, int row) {
    Vdu = 0xB800;
    int first = 0, count = 2000;
    if (row) {
        // On a graphics screen B800h holds pixels: leave them alone.
        if (row < 1 || row > 25 || pc::videomode != 0x03) return;
        first = (row - 1) * 80;
        count = 80;
    } else {
        graphmode(0x03);
    }
    // A text cell is a character byte followed by its attribute, so only odd bytes change and the
    // text stays.
    for (int i = first; i < first + count; ++i) pc::b800[i * 2 + 1] = static_cast<uint8_t>(attr);
    pc::markchanged();
}

void palette(int i, int v) {
    if (xgamode > 0) pc::setpalette(i, v);
}

int getpal(int c) {
    if (xgamode <= 0) return 1;
    textcolor = static_cast<int16_t>(c & 15);
    return pc::getpalette(c);
}

void togglepalette() {
    static const int settings[3][4] = {{4, 20, 7, 57}, {5, 21, 63, 57}, {25, 24, 7, 60}};
    palmode = static_cast<int16_t>((palmode + 1) % 3);
    const int* v = settings[palmode];
    palette(4, v[0]);
    palette(6, v[1]);
    palette(7, v[2]);
    palette(9, v[3]);
}

void object(int x, int y, int w, int h, const uint8_t* data) {
    if (xgamode > 0) {
        pc::outpw(graphics, 0x0000);
        pc::outpw(graphics, 0x0001);
        for (int p = 0; p < 4; ++p) {
            // The low byte is the map mask index and the high byte the plane's bit: plane 2 gives
            // 0x0402. data runs on through the planes, w * h bytes for each.
            pc::outpw(sequencer, static_cast<uint16_t>(((1 << p) << 8) | 0x02));
            for (int row = y; row < y + h; ++row)
                for (int col = x; col < x + w; ++col) pc::vgawrite(static_cast<uint32_t>(row * 80 + col), *data++);
        }
        pc::outpw(sequencer, 0x0F02);
    } else if (xgamode == 0) {
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col) cgabyte(row, col) = *data++;
        pc::markchanged();
    }
}

void fillobject(int x, int y, int w, int h, int value, int colourword) {
    if (xgamode > 0) {
        pc::outpw(sequencer, 0x0F02);
        // The high byte of colourword is the set/reset colour, the low byte the planes it applies
        // to. With 1, plane 0 is filled with zeros and the other three take value.
        pc::outpw(graphics, static_cast<uint16_t>(colourword & 0xFF00));
        pc::outpw(graphics, static_cast<uint16_t>(((colourword & 0xFF) << 8) | 0x01));
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                pc::vgawrite(static_cast<uint32_t>(row * 80 + col), static_cast<uint8_t>(value));
        pc::outpw(graphics, 0x0000);
        pc::outpw(graphics, 0x0001);
    } else if (xgamode == 0) {
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col) cgabyte(row, col) = static_cast<uint8_t>(value);
        pc::markchanged();
    }
}

}  // namespace kx
