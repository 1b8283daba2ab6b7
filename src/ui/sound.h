// Sound on the speaker, retrace waits and the tick clock.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t soundflag;
extern int16_t anyfly;
extern int16_t savesound;

int32_t readtime();
void pause(int16_t n);
void testfly();
void syncfly();
void soundon();
void soundoff();
void setfreq(int f);
void soundit(int f, int n);
void click();
void glide();

}  // namespace kx
