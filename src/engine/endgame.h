// The exact search of the last few empty squares.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t oldsqrs, csqr;

// Over a board of engine/seam.h: compacts the square list, searches the
// node at cply exactly (xeval), restores nsqrs.
template <class B> void fastsearch();

}  // namespace kx
