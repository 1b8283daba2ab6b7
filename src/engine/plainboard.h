// The plain board of the search: `board` itself with the move test of the
// rules, the node's board region copied onto the board stack. Every search
// can run on it (an edited ring, an unusual square list); the faster boards
// mirror what it does.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/search.h"
#include "rules/moves.h"
#include "state/board.h"
#include "state/shared.h"

namespace kx {

struct PlainBoard {
    static bool enter() { return true; }
    static void leave() {}
    static constexpr bool leafmoves = false;   // no split list: the reference does it one way
    static void genmoves();

    static void play(int) {
        execmove = 1;
        tpos = static_cast<int16_t>(cypos * bmult + cxpos);
        fevalpos();
        board[tpos] = ccolor;
    }
    static void swapentries(int, int) {}
    static bool mayhold(int, int) { return true; }

    // The board region of a node lives on the stack at the same indices,
    // counted from the node's cursor; twice with both odd bits on.
    static void savenode() {
        copyregion(mvstack, board);
        if (oddbits && oddbits2) copyregion(mvstack, board);
    }
    static void restorenode() {
        copyregion(board, mvstack);
        if (oddbits && oddbits2) copyregion(board, mvstack);
    }

    static bool empty(int i) { return board[sqrpos[i]] == 0; }
    static int flip(int i, int c) { return quicktest(i, c, 1); }
    static int test(int i, int c) { return quicktest(i, c, 0); }
    static void exchange(int a, int b) {
        int16_t t;
        t = sqrpos[a]; sqrpos[a] = sqrpos[b]; sqrpos[b] = t;
        t = sqrx[a]; sqrx[a] = sqrx[b]; sqrx[b] = t;
        t = sqry[a]; sqry[a] = sqry[b]; sqry[b] = t;
    }
    static int column(int i) { return sqrx[i]; }
    static int row(int i) { return sqry[i]; }
    static int at(int x, int y) { return board[y * bmult + x]; }

    struct Pos {};
    static Pos here() { return {}; }
    static const Pos& hold(const Pos& at, int p) {
        copyregion(slot(p), board);
        if (oddbits && oddbits2) copyregion(slot(p), board);
        return at;
    }
    static int flip(Pos&, const Pos&, int i, int c, int) { return flip(i, c); }
    static int test(const Pos&, int i, int c) { return test(i, c); }
    static void back(const Pos&, int p) {
        copyregion(board, slot(p));
        if (oddbits && oddbits2) copyregion(board, slot(p));
    }

private:
    // The quick move test of the rules on list position i for colour c; with
    // make 1 the move is made.
    static int quicktest(int i, int c, int16_t make) {
        ccolor = static_cast<int16_t>(c);
        cxpos = sqrx[i];
        cypos = sqry[i];
        execmove = make;
        qevalpos();
        if (!islegal) return 0;
        if (make) board[tpos] = ccolor;
        return nflip;
    }
    // The board stack's copy for ply p, where mvstack stands at that ply.
    static int16_t* slot(int p) { return tboardstack + (p - 1) * endbrd; }
    static void copyregion(int16_t* to, const int16_t* from) {
        std::memcpy(to + begbrd, from + begbrd, sizeof(int16_t) * (endbrd - begbrd + 1));
    }
};

}  // namespace kx
