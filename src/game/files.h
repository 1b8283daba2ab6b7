// Game files.
#pragma once
#include <cstdint>

namespace kx {

constexpr int kFileBuffer = 3998;

extern int16_t diskerror;

void savegame();
void loadgame();
void fsavedata(const char* name, const uint8_t* buf, int len);
void floaddata(const char* name, uint8_t* buf, int len);

// A game file image as read (at most kFileBuffer bytes, the rest zero):
// nullptr when the game would install it, otherwise a short reason.
const char* checkgame(const uint8_t* buf, int len);
// Makes a checked image the current game without drawing: size, shape,
// new board, record, start position, comment; then a silent replay.
void installgame(const uint8_t* buf, int len);

}  // namespace kx
