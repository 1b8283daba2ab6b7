// Display modes and the two drawing primitives.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t xgamode;   // -1 text, 0 CGA, 1 EGA, 2 VGA
extern int16_t chrsize;   // pixel height of a text row: 14 EGA/VGA, 8 otherwise
extern int16_t palmode;   // 0, 1 or 2
extern uint16_t Vdu;      // segment of video memory: A000h EGA/VGA, B800h otherwise
extern int16_t textcolor; // colour of the glyphs printc draws on graphics screens

void graphmode(int m);
void clrvdu();
void hardscroll(int flag);
void clrcol(int attr, int row);
void palette(int i, int v);
int getpal(int c);
void togglepalette();
void object(int x, int y, int w, int h, const uint8_t* data);
void fillobject(int x, int y, int w, int h, int value, int colourword);

}  // namespace kx
