// Game files.
#pragma once
#include <cstdint>

namespace kx {

constexpr int kFileBuffer = 3998;   // a load reads at most this many bytes

extern int16_t diskerror;

void savegame();
void loadgame();
// Writes the bytes to a new file beside the old one and moves it into place
// only when all of it is written, so a failed save leaves the old file as it
// was; in a folder that takes no new file, writes the file in place.
// diskerror = 1 on any failure.
void fsavedata(const char* name, const uint8_t* buf, int len);
// Reads at most len bytes; returns the number read. diskerror = 1 when the
// file cannot be opened or read (a folder, a device, a missing file).
int floaddata(const char* name, uint8_t* buf, int len);

// A game file image as read (at most kFileBuffer bytes, the rest zero):
// nullptr when the game would install it, otherwise a short reason.
const char* checkgame(const uint8_t* buf, int len);
// Makes a checked image the current game without drawing: size, shape,
// new board, record, start position, comment; then a silent replay.
void installgame(const uint8_t* buf, int len);

}  // namespace kx
