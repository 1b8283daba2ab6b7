// The exact search of the last few empty squares.
#pragma once
#include <cstdint>

namespace kx {

extern int16_t oldsqrs, csqr;

// Whether the exact search takes the last squares on the word boards by its
// own routine (the same tree); off, every board runs the general node.
extern bool lastsquares;

// Over a board of engine/seam.h: compacts the square list, searches the
// node at cply exactly (xeval), restores nsqrs.
template <class B> void fastsearch();
// The same for a node of the given side, counts and window, below a node
// whose best value so far is upbest (and which passes: uppass); its value.
template <class B> int16_t fastsearch(int colour, int cw, int cb, int lo, int hi, int upbest, int uppass);

// On a word board, for the children of a node whose children all go to the
// exact search: nodeempties() gives the node's empty list positions (bit
// i - 1 for position i); childsearch() is fastsearch() of the child made on
// the board by a move on bit s, and keeps `open` as the node's empty
// positions after the list's exchanges.
template <class B> uint64_t nodeempties();
template <class B>
int16_t childsearch(uint64_t& open, int s, int colour, int cw, int cb, int lo, int hi, int upbest);

}  // namespace kx
