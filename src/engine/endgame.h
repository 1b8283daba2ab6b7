// The exact search of the last few empty squares.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t oldsqrs, csqr;

// Over a board of engine/seam.h.
template <class B> void fastsearch();   // compact the square list, fcompmove, restore nsqrs
template <class B> void fcompmove();
template <class B> void fuptree();
template <class B> void lastmove();

}  // namespace kx
