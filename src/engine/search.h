// The main search: budgeted minimax with cut-offs on the one global board.
#pragma once
#include <cstdint>

#include "rules/board.h"

namespace kx {

constexpr int kMaxPly = 38;          // the main search never enters a deeper ply
// Ply tables and the board stack also hold the exact search entered just
// above kMaxPly: up to four moves with passes between them, and a margin.
constexpr int kPlyTables = 56;
constexpr int kStackSize = (kPlyTables + 1) * 420;

extern int16_t cply, cwhite, cblack, cempty, ccut, iqcutoff, upscore, xeval;
extern int16_t windowlo, windowhi, maxply, shortply, doingshort;
extern int16_t tempiq, templo, temphi, zapmove, zapiq, aborted, endsearch;

extern int16_t tcolor[kPlyTables], tcwhite[kPlyTables], tcblack[kPlyTables];
extern int16_t tnmoves[kPlyTables], tccut[kPlyTables], tscore[kPlyTables];
extern int16_t tispass[kPlyTables], tcmove[kPlyTables], txmove[kPlyTables];
extern int16_t tymove[kPlyTables], twindlo[kPlyTables], twindhi[kPlyTables];
extern int16_t tbesteval[kPlyTables], tbestxmove[kPlyTables], tbestymove[kPlyTables];

extern int16_t tboardstack[kStackSize];
extern int16_t* mvstack;
extern int16_t begbrd, endbrd;
extern int16_t bestline[16][16];

// Settings of the computer player.
extern int32_t timepermove;
extern int16_t iterate, timemode, killerflag, trimflag, shortflag, randflag;
extern int16_t mobflag, fastend, oddbits, oddbits2, debugflag, bestflag;
extern int16_t alphaflag, evapflag;

// Calls of compmove and fcompmove since the counter was last cleared.
extern int64_t nodecount;

// Searches the root on the fastest board that suits the position (the plain
// board when fastboards is off), or the current node on the plain board.
extern bool fastboards;
void compmove();
// The root's move loop on the board the root's search runs on.
void scanmoves();
int16_t finalvalue();   // value of the finished game for cwhite, cblack

// The node search over a board of engine/seam.h, at cply from the globals.
template <class B> void compmove();

}  // namespace kx
