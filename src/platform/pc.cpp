/*
 * Holds the emulated machine's memory and registers and answers calls with fixed results: port,
 * key and tick reads give 0, DOS file calls give -1, and output is dropped. State changes here
 * only through setmode, seedrandom, random and setbackend.
 */
#include "platform/pc.h"

#include <cstdlib>

namespace pc {

uint8_t b800[0x8000];
uint8_t planes[4][0x10000];
uint8_t palreg[16];
int videomode = 3;
uint8_t mapmask = 0x0F, setreset = 0, enablesr = 0;

void outp(uint16_t, uint8_t) {}
void outpw(uint16_t, uint16_t) {}
uint8_t inp(uint16_t) { return 0; }
void vgawrite(uint32_t, uint8_t) {}
void setmode(int m) { videomode = m; }
void setcursor(int, int) {}
void getcursor(int& c, int& r) { c = r = 0; }
void teletype(uint8_t, uint8_t) {}
void setpalette(int, int) {}
int getpalette(int) { return 0; }
// One zeroed array shared by all calls, long enough for 16 rows.
const uint8_t* glyph(int, uint8_t) { static uint8_t g[16]; return g; }
int getkey() { return 0; }
int getkeynow() { return 0; }
void pushkey(uint8_t) {}
void pushext(uint8_t) {}
void flushkeys() {}
int32_t ticks() { return 0; }
void idleuntil(int32_t) {}
int dos_create(const char*) { return -1; }
int dos_open(const char*) { return -1; }
int dos_read(int, void*, int) { return -1; }
int dos_write(int, const void*, int) { return -1; }
int dos_close(int) { return -1; }
int dos_rename(const char*, const char*) { return -1; }
int dos_delete(const char*) { return -1; }
void printer(uint8_t) {}
std::string printerdest() { return ""; }
void mouse(int, int& bx, int& cx, int& dx) { bx = cx = dx = 0; }
static uint32_t rngstate = 1;
void seedrandom(uint32_t seed) { rngstate = seed; }
// Unsigned wraparound serves as the modulus; the result is bits 16 to 30. State 1 steps to
// 1103527590 and returns 16838.
int random() { rngstate = rngstate * 1103515245u + 12345u; return static_cast<int>((rngstate >> 16) & 0x7FFF); }
bool fastwaits = false;
static Backend* current = nullptr;
void setbackend(Backend* b) { current = b; }
Backend* backend() { return current; }
// The backend shuts down first because std::exit does not return.
void quit(int status) { if (current) current->shutdown(); std::exit(status); }

}  // namespace pc
