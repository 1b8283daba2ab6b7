// The game record, undo and replay.
#pragma once
#include <cstdint>

namespace kx {

constexpr int kRecordSize = 2000;   // entries 1..1999

extern int16_t mgame[kRecordSize];
extern int16_t ngame;
extern int16_t fullgame;
extern int16_t initbrd[1000];
extern int16_t initcolor;
extern int16_t npass;
extern int16_t tgame, tfull, xgame;

void putpiece(int x, int y, int colour, int show);
void putpass();
void saveinitbrd();
void replaygame(int show);
void undomove();

}  // namespace kx
