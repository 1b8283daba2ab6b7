/*
 * Prints the record of the current game, mgame, as a numbered diagram or as a list of squares.
 * outputgame asks for the device and the form, directs the text output through tprintflag, and
 * calls listdiagram or listmoves. Both unpack the same move code: column in bits 0 to 4, row in
 * bits 5 to 9, colour above them.
 */
#include "game/listing.h"

#include <string>

#include "engine/book.h"
#include "game/loop.h"
#include "platform/pc.h"
#include "platform/place.h"
#include "rules/board.h"
#include "rules/record.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace kx {

int16_t movemode = 0;
int16_t gmoves[1000];
int16_t cgame = 0;

namespace {

// Polls until one of the keys comes; returns its position in keys, or -1
// for Escape.
int askkey(const char* keys) {
    pc::setplace(pc::Place::choice, keys);
    for (;;) {
        const int k = getkey();
        if (k == 27) return -1;
        if (k == 0) continue;
        const int i = inchr(keys, k);
        if (i >= 0) return i;
    }
}

// Fills gmoves in two passes: first each square gets 8192 plus its starting code, then the moves
// overwrite theirs with the move number, negative for colour 2. Move 7 with code 2179 is 2 * 1024
// + 4 * 32 + 3, so column 3 of row 4 gets -7. A pass has column and row 0 and lands in gmoves[0],
// which is not printed.
void listdiagram() {
    for (int x = 1; x <= boardx; ++x)
        for (int y = 1; y <= boardy; ++y)
            gmoves[y * bmult + x] = static_cast<int16_t>(fullgame ? 8192 : 8192 + initbrd[y * bmult + x]);
    for (cgame = 1; cgame <= ngame; ++cgame) {
        const int e = mgame[cgame];
        const int x = e & 31, y = (e >> 5) & 31;
        gmoves[y * bmult + x] = static_cast<int16_t>((e >> 10) == 2 ? -cgame : cgame);
    }
    for (int y = 1; y <= boardy; ++y) {
        for (int x = 1; x <= boardx; ++x) {
            nprint = 0;
            const int v = gmoves[y * bmult + x];
            // Move numbers stay far below 8000 and starting codes close to 8192, so this tells
            // them apart. The low three bits choose the character: code -4 gives 8188, whose low
            // bits are 4.
            if (v < 8000) {
                if (v >= 0) printc(' ');
                printi(static_cast<int16_t>(v));
            } else {
                printc(' ');
                printc(textchars2[v & 7]);
            }
            while (nprint < 4) printc(' ');
        }
        prints("\n");
    }
}

void listmoves() {
    // The book's orientation is one of the 8 x 8 board; elsewhere its
    // reflection would name squares that do not exist.
    const bool turn = movemode == 2 && boardx == 8;
    for (cgame = 1; cgame <= ngame; ++cgame) {
        // The mask drops the colour, so a pass by either side becomes 0. Code 131 prints as C4.
        int m = mgame[cgame] & 1023;
        if (m == 0) {
            prints("Pass,");
            continue;
        }
        if (turn) m = convgame(m);
        printc('A' + (m & 31) - 1);
        printi(static_cast<int16_t>(m / 32));
        prints(",  ");
    }
}

}  // namespace

void outputgame() {
    if (ngame < 1) return;
    clrvdu();
    prints("Screen or Printer (s,p,ESC) ?\n");
    const int device = askkey("sp");
    if (device < 0) return;   // the caller redraws the board
    prints("Output moves as Diagram or List (d,l,ESC) ?\n\n");
    const int form = askkey("dln");
    if (form < 0) return;
    movemode = static_cast<int16_t>(form);
    // Set only after both questions are answered, so leaving with Escape keeps the output on the
    // screen.
    tprintflag = static_cast<int16_t>(device);
    // The failure count is compared after the listing, to tell whether this one failed.
    const int lost = pc::printerfailures();

    prints(gamenote);
    prints("\n");
    if (movemode == 0) {
        listdiagram();
    } else {
        listmoves();
    }
    prints("\n");
    // Back to the screen before the prompt, which does not belong in the printed listing.
    tprintflag = 0;

    prints("\nHit SPACE...");
    if (device == 1) {
        const std::string dest = pc::printerdest();
        if (!dest.empty()) {
            prints(pc::printerfailures() != lost ? "   (could not print to " : "   (printed to ");
            prints(dest.c_str());
            prints(")");
        }
    }
    pc::setplace(pc::Place::space);
    while (getkey() != ' ') {
    }
    clrvdu();
}

}  // namespace kx
