// Board and piece drawing, the status column.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t charx, chary, topx, topy;
extern const uint8_t* sprites;
extern int16_t Ssize;
// Drawn at start-up (ui/sprites.cpp), before main runs.
extern uint8_t disksprites[6451];   // four sets of five: EGA 0, 4560; CGA 5640, 6300
extern uint8_t minisprites[985];    // border tiles: EGA at 0, CGA at 864
extern const char textchars[];    // "-Ox #"
extern const char textchars2[];   // ".WB #"

void initsprites(int flag);
void putat(int x, int y, int code);
void tputat(int x, int y, int code);
void bputat(int x, int y, int code);
void drawboard();
void shutwindow(int w, int h);
void printpos(int x, int y);
void printwside(const char* s, int row);
void printside(const char* s, int row);
void statline();

}  // namespace kx
