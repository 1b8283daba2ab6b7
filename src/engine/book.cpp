#include "engine/book.h"

#include "platform/pc.h"
#include "rules/board.h"
#include "rules/record.h"
#include "state/shared.h"

namespace kx {

// Lines of the standard 8 x 8 opening, all written as if the game began with
// C4; each line ends with 0 and an empty line ends the book. A square is
// row * 32 + column.
int16_t book[1000] = {
    0,
    197, 0,                                              //  1 E6
    131, 0,                                              //  2 C4
    100, 0,                                              //  3 D3
    166, 0,                                              //  4 F5
    131, 101, 0,                                         //  5 C4 E3
    131, 99, 0,                                          //  6 C4 C3
    131, 101, 198, 197, 166, 163, 99, 130, 0,            //  7 C4 E3 F6 E6 F5 C5 C3 B4
    131, 101, 134, 163, 196, 102, 100, 130, 0,           //  8 C4 E3 F4 C5 D6 F3 D3 B4
    131, 101, 166, 197, 198, 163, 99, 130, 0,            //  9 C4 E3 F5 E6 F6 C5 C3 B4
    131, 101, 198, 197, 166, 163, 99, 195, 0,            // 10 C4 E3 F6 E6 F5 C5 C3 C6
    131, 101, 166, 197, 198, 163, 99, 195, 0,            // 11 C4 E3 F5 E6 F6 C5 C3 C6
    131, 101, 134, 163, 196, 102, 100, 67, 0,            // 12 C4 E3 F4 C5 D6 F3 D3 C2
    131, 101, 134, 163, 196, 102, 197, 99, 100, 69, 0,   // 13 C4 E3 F4 C5 D6 F3 E6 C3 D3 E2
    131, 101, 134, 163, 196, 197, 100, 0,                // 14 C4 E3 F4 C5 D6 E6 D3
    131, 101, 134, 163, 196, 197, 195, 0,                // 15 C4 E3 F4 C5 D6 E6 C6
    131, 101, 166, 197, 198, 0,                          // 16 C4 E3 F5 E6 F6
    131, 101, 166, 197, 134, 0,                          // 17 C4 E3 F5 E6 F4
    131, 101, 166, 197, 100, 0,                          // 18 C4 E3 F5 E6 D3
    131, 99, 100, 163, 196, 134, 166, 197, 195, 228, 0,  // 19 C4 C3 D3 C5 D6 F4 F5 E6 C6 D7
    131, 99, 100, 163, 198, 101, 195, 196, 197, 0,       // 20 C4 C3 D3 C5 F6 E3 C6 D6 E6
    131, 99, 100, 163, 130, 0,                           // 21 C4 C3 D3 C5 B4
    131, 99, 100, 163, 98, 134, 162, 130, 0,             // 22 C4 C3 D3 C5 B3 F4 B5 B4
    131, 99, 100, 163, 98, 101, 196, 0,                  // 23 C4 C3 D3 C5 B3 E3 D6
    131, 99, 100, 163, 196, 134, 166, 68, 135, 228, 0,   // 24 C4 C3 D3 C5 D6 F4 F5 D2 G4 D7
    131, 99, 100, 163, 196, 101, 166, 195, 0,            // 25 C4 C3 D3 C5 D6 E3 F5 C6
    131, 163, 196, 101, 195, 130, 0,                     // 26 C4 C5 D6 E3 C6 B4
    0,
};

int16_t nbook = 999, bookflag = 1, bookmove = 0, mirrord = 0, mirrorxy = 0;

// The first move of the game says which symmetry carries it onto C4; both
// maps are their own inverses, so the same call also carries a book move back.
int convgame(int code) {
    mirrord = mirrorxy = 0;
    if (ngame > 0) {
        const int f = mgame[1] & 1023;
        if (f == 100) {
            mirrord = 1;
        } else if (f == 166) {
            mirrorxy = 1;
        } else if (f == 197) {
            mirrord = 1;
            mirrorxy = 1;
        }
    }
    int m = code & 1023;
    if (mirrorxy) m = 297 - m;
    if (mirrord) m = ((m * 32) & 1023) + m / 32;
    return m;
}

void findbookmove() {
    bookmove = 0;
    if (nbook < 1 || ngame < 0 || boardx != 8 || cornmode != 0 || !fullgame || losemode) return;
    int p = 1;
    while (book[p] != 0) {
        int i = 1;
        // A pass converts to 0, the same word as the end of a line: never
        // match past the end, or the walk would run on into the next line.
        while (i <= ngame && book[p] != 0 && convgame(mgame[i]) == book[p]) {
            ++i;
            ++p;
        }
        if (i > ngame && book[p] != 0) {
            bookmove = static_cast<int16_t>(convgame(book[p]));
            if (pc::random() & 1) return;
        }
        while (book[p] != 0) ++p;
        ++p;
    }
}

}  // namespace kx
