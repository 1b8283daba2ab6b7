#include "ui/sound.h"

namespace kx {

int16_t soundflag = 1;
int16_t anyfly = 1;
int16_t savesound = 0;
int16_t endsound = 1;

int32_t readtime() { return 0; }
void pause(int16_t) {}
void testfly() {}
void syncfly() {}
void soundon() {}
void soundoff() {}
void setfreq(int) {}
void soundit(int, int) {}
void click() {}
void glide() {}

}  // namespace kx
