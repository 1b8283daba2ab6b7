// A second, deliberately plain implementation of the rules, used to check
// the program's own: its board is a grid with coordinates, every walk tests
// its bounds, and nothing is shared with src/rules.
#pragma once
#include <cstdint>
#include <string>

namespace ref {

constexpr int kEmpty = 0, kWhite = 1, kBlack = 2, kGone = -1;

struct Pos {
    int n = 8;                 // board size, 4..19
    int8_t sq[19][19] = {};    // [row][column], 0-based
    int at(int x, int y) const { return sq[y - 1][x - 1]; }   // 1-based
    void set(int x, int y, int v) { sq[y - 1][x - 1] = static_cast<int8_t>(v); }
};

// The start position of an n x n board with the corner shape bits `shape`.
Pos start(int n, int shape);

// Pieces of colour c flipped by a move of c at (x, y); 0 when illegal
// (also for a square that is not empty).
int flips(const Pos& p, int x, int y, int c);
// Plays the move if legal; false (and p unchanged) otherwise.
bool play(Pos& p, int x, int y, int c);
// Number of legal moves of colour c.
int nmoves(const Pos& p, int c);
int count(const Pos& p, int v);
int playable(const Pos& p);   // squares that are not removed
// Leaf count to the given depth; a side without a move passes, and the pass
// counts as a move; a position where neither side can move is a leaf.
uint64_t perft(const Pos& p, int c, int depth);

std::string show(const Pos& p);   // rows of ".WB#" for fault reports

}  // namespace ref
