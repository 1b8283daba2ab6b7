#include "ui/draw.h"

namespace kx {

int16_t charx = 6, chary = 38, topx = 1, topy = 2;
const uint8_t* sprites = nullptr;
int16_t Ssize = 912;
const uint8_t disksprites[6451] = {};
const uint8_t minisprites[985] = {};
const char textchars[] = "-Ox #";
const char textchars2[] = ".WB #";

void initsprites(int) {}
void putat(int, int, int) {}
void tputat(int, int, int) {}
void bputat(int, int, int) {}
void drawboard() {}
void shutwindow(int, int) {}
void printpos(int, int) {}
void printwside(const char*, int) {}
void printside(const char*, int) {}
void statline() {}

}  // namespace kx
