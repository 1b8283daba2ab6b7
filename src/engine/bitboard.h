// The search's bitboards on boards up to 8 x 8. While a search runs on them
// they mirror `board` (bit (y - 1) * 8 + x - 1 is square (x, y)) and the
// board itself keeps the root position; the move test then works on whole
// lines at once, and a node's position is saved and restored as two words.
#pragma once
#include <cstdint>

#include "engine/search.h"

namespace kx {

extern bool bbfast;                 // searches may run on the faster boards (off: the plain board)
extern bool bbon;                   // the search runs on the bitboards
extern uint64_t bbwhite, bbblack;   // board codes 1 and 2
extern uint64_t bbopen;             // squares empty at the root: with the pieces taken out, the empty squares
extern uint64_t bblist;             // squares of the square list, positions 1 to nsqrs
extern uint8_t bbrank[64];          // list position of each square (0: not in the list)
extern uint8_t bbposbit[65];        // bit of the square at each list position
extern bool bbsorted;               // the list holds its squares in the order of their bits
extern uint64_t bbsave[kPlyTables][2];   // a node's bitboards, as the board stack holds its board
extern uint64_t bblegal[kPlyTables];     // the squares of the node's move list

// Flip mask and raw move score of each list entry, beside the four arrays of
// the move-list store: the score mveval starts from, before the killer bonus
// and the search values change it.
extern uint64_t xmvmask[];
extern int16_t xmvraw[];

bool bbenter();   // set up at the root; false when the position does not suit
void bbleave();
void bbgenmoves();
uint64_t bbflips(int s, uint64_t own, uint64_t opp);

inline int bbcount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

inline uint64_t bbempty() { return bbopen & ~(bbwhite | bbblack); }

// Plays the move on bit s with flip mask f for colour c.
inline void bbplay(int s, uint64_t f, int c) {
    const uint64_t m = f | (1ull << s);
    if (c == 1) {
        bbwhite |= m;
        bbblack &= ~f;
    } else {
        bbblack |= m;
        bbwhite &= ~f;
    }
}

// The list entries at positions a and b have just been exchanged.
inline void bbswapped(int a, int b) {
    bbsorted = false;
    const uint8_t t = bbposbit[a];
    bbposbit[a] = bbposbit[b];
    bbposbit[b] = t;
    bbrank[bbposbit[a]] = static_cast<uint8_t>(a);
    bbrank[bbposbit[b]] = static_cast<uint8_t>(b);
}

}  // namespace kx
