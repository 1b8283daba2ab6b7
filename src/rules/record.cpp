#include "rules/record.h"

namespace kx {

int16_t mgame[kRecordSize];
int16_t ngame = 0;
int16_t fullgame = 1;
int16_t initbrd[1000];
int16_t initcolor = 2;
int16_t npass = 0;
int16_t tgame, tfull, xgame;

void putpiece(int, int, int, int) {}
void putpass() {}
void saveinitbrd() {}
void replaygame(int) {}
void undomove() {}

}  // namespace kx
