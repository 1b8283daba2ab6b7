// The search's wide bitboards on boards of 9 x 9 to 11 x 11: two words of
// 64 bits hold the board, bit (y - 1) * boardx + x - 1 for square (x, y).
// They mirror `board` while a search runs on them, as the bitboards of the
// smaller boards do, and the board itself keeps the root position.
#pragma once
#include <cstdint>

#include "engine/search.h"

namespace kx {

__extension__ typedef unsigned __int128 wide;

extern bool wbon;                      // the search runs on the wide bitboards
extern wide wbwhite, wbblack;          // board codes 1 and 2
extern wide wbopen;                    // squares empty at the root
extern uint8_t wbposbit[122];          // bit of the square at each list position
extern wide wbsave[kPlyTables][2];     // a node's bitboards, as the board stack holds its board
extern wide xmvwide[];                 // flip mask of each list entry

bool wbenter();   // set up at the root; false when the position does not suit
void wbleave();
void wbgenmoves();
wide wbflips(int s, wide own, wide opp);
int wbcount(wide x);

inline wide wbempty() { return wbopen & ~(wbwhite | wbblack); }

inline void wbplay(int s, wide f, int c) {
    const wide m = f | (static_cast<wide>(1) << s);
    if (c == 1) {
        wbwhite |= m;
        wbblack &= ~f;
    } else {
        wbblack |= m;
        wbwhite &= ~f;
    }
}

void wbswapped(int a, int b);   // list positions a and b were exchanged

}  // namespace kx
