// Helpers shared by the rules and evaluation tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "rules/board.h"
#include "rules/moves.h"

namespace kxtest {

inline void build(int size, int shape) {
    kx::boardx = kx::boardy = static_cast<int16_t>(size);
    kx::bmult = static_cast<int16_t>(size + 2);
    kx::cornmode = static_cast<int16_t>(shape);
    kx::newboard();
}

inline int index(int x, int y) { return y * kx::bmult + x; }

// Full test of (x, y) for the side to move.
inline void ftest(int x, int y, int mode) {
    kx::cxpos = static_cast<int16_t>(x);
    kx::cypos = static_cast<int16_t>(y);
    kx::tpos = static_cast<int16_t>(index(x, y));
    kx::execmove = static_cast<int16_t>(mode);
    kx::fevalpos();
}

inline void qtest(int x, int y, int mode) {
    kx::cxpos = static_cast<int16_t>(x);
    kx::cypos = static_cast<int16_t>(y);
    kx::execmove = static_cast<int16_t>(mode);
    kx::qevalpos();
}

// Captures of a move found by plain coordinate walks, as a list of indices.
inline std::vector<int> captures(int x, int y, int colour) {
    std::vector<int> all;
    const int opp = 3 - colour;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            std::vector<int> line;
            int cx = x + dx, cy = y + dy;
            while (cx >= 1 && cx <= kx::boardx && cy >= 1 && cy <= kx::boardy &&
                   kx::board[index(cx, cy)] == opp) {
                line.push_back(index(cx, cy));
                cx += dx;
                cy += dy;
            }
            if (!line.empty() && cx >= 1 && cx <= kx::boardx && cy >= 1 && cy <= kx::boardy &&
                kx::board[index(cx, cy)] == colour)
                all.insert(all.end(), line.begin(), line.end());
        }
    return all;
}

// Plays a random game from the current position, calling visit before every
// move or pass. Ends when both sides pass.
template <class Visit>
void randomgame(std::mt19937& rng, Visit visit) {
    int passes = 0;
    while (passes < 2) {
        visit();
        std::vector<std::pair<int, int>> moves;
        for (int y = 1; y <= kx::boardy; ++y)
            for (int x = 1; x <= kx::boardx; ++x)
                if (kx::board[index(x, y)] == 0 && !captures(x, y, kx::ccolor).empty())
                    moves.emplace_back(x, y);
        if (moves.empty()) {
            ++passes;
        } else {
            passes = 0;
            const auto [x, y] = moves[rng() % moves.size()];
            for (int p : captures(x, y, kx::ccolor)) kx::board[p] = kx::ccolor;
            kx::board[index(x, y)] = kx::ccolor;
        }
        kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
    }
}

}  // namespace kxtest
