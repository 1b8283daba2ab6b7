/*
 * Builds start positions, then tests, plays and counts moves by walking coordinates on a Pos the
 * caller owns, with no mutable state shared between calls. flips decides legality for play and
 * nmoves, and perft recurses by playing on copies. Colours are 1 and 2, so 3 - c is the opponent
 * throughout.
 */
#include "refrules.h"

namespace ref {

Pos start(int n, int shape) {
    Pos p;
    p.n = n;
    // Squares removed near the top-left corner by each bit, as (dx, dy) from
    // the corner; each is mirrored into the other three corners.
    struct Cut { int bit, dx, dy; };
    static const Cut cuts[] = {{1, 0, 0}, {2, 1, 0}, {2, 0, 1}, {4, 1, 1}, {8, 2, 0}, {8, 0, 2}};
    for (const Cut& c : cuts) {
        if (!(shape & c.bit)) continue;
        p.sq[c.dy][c.dx] = kGone;
        p.sq[c.dy][n - 1 - c.dx] = kGone;
        p.sq[n - 1 - c.dy][c.dx] = kGone;
        p.sq[n - 1 - c.dy][n - 1 - c.dx] = kGone;
    }
    // Set after the cuts, since a cut may reach the centre on a small board. Odd sizes sit
    // off-centre: n = 5 gives a = 2, so the pieces fill rows and columns 2 and 3.
    int a = n / 2;
    p.set(a, a, kWhite);
    p.set(a + 1, a + 1, kWhite);
    p.set(a + 1, a, kBlack);
    p.set(a, a + 1, kBlack);
    return p;
}

static bool inside(const Pos& p, int x, int y) { return x >= 1 && y >= 1 && x <= p.n && y <= p.n; }

int flips(const Pos& p, int x, int y, int c) {
    if (!inside(p, x, y) || p.at(x, y) != kEmpty) return 0;
    int total = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            int run = 0, cx = x + dx, cy = y + dy;
            while (inside(p, cx, cy) && p.at(cx, cy) == 3 - c) {
                ++run;
                cx += dx;
                cy += dy;
            }
            // A run counts only when a piece of c closes it; the edge, an empty square or a
            // removed one discards it.
            if (run > 0 && inside(p, cx, cy) && p.at(cx, cy) == c) total += run;
        }
    }
    return total;
}

bool play(Pos& p, int x, int y, int c) {
    if (flips(p, x, y, c) == 0) return false;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            int run = 0, cx = x + dx, cy = y + dy;
            while (inside(p, cx, cy) && p.at(cx, cy) == 3 - c) {
                ++run;
                cx += dx;
                cy += dy;
            }
            if (run == 0 || !inside(p, cx, cy) || p.at(cx, cy) != c) continue;
            // The eight rays share no square, so flipping here cannot alter the walks still to
            // come.
            for (int k = 1; k <= run; ++k) p.set(x + k * dx, y + k * dy, c);
        }
    }
    p.set(x, y, c);
    return true;
}

int nmoves(const Pos& p, int c) {
    int m = 0;
    for (int y = 1; y <= p.n; ++y)
        for (int x = 1; x <= p.n; ++x)
            if (flips(p, x, y, c) > 0) ++m;
    return m;
}

int count(const Pos& p, int v) {
    int m = 0;
    for (int y = 1; y <= p.n; ++y)
        for (int x = 1; x <= p.n; ++x)
            if (p.at(x, y) == v) ++m;
    return m;
}

int playable(const Pos& p) { return p.n * p.n - count(p, kGone); }

uint64_t perft(const Pos& p, int c, int depth) {
    if (depth == 0) return 1;
    uint64_t leaves = 0;
    bool moved = false;
    for (int y = 1; y <= p.n; ++y) {
        for (int x = 1; x <= p.n; ++x) {
            // A fresh copy for each try, as play changes its argument and the siblings need p
            // intact.
            Pos q = p;
            if (!play(q, x, y, c)) continue;
            moved = true;
            leaves += perft(q, 3 - c, depth - 1);
        }
    }
    if (moved) return leaves;
    if (nmoves(p, 3 - c) == 0) return 1;   // game over
    return perft(p, 3 - c, depth - 1);
}

std::string show(const Pos& p) {
    std::string s;
    for (int y = 1; y <= p.n; ++y) {
        // kGone is -1 and would index before the string, so it is mapped to 3.
        for (int x = 1; x <= p.n; ++x) s += ".WB#"[p.at(x, y) == kGone ? 3 : p.at(x, y)];
        s += '\n';
    }
    return s;
}

}  // namespace ref
