#include "engine/search.h"

namespace kx {

int16_t cply, cwhite, cblack, cempty, ccut, iqcutoff = 50, upscore, xeval;
int16_t windowlo, windowhi, maxply, shortply = 1, doingshort;
int16_t tempiq, templo, temphi, zapmove, zapiq, aborted, endsearch;
int16_t tcolor[kPlyTables], tcwhite[kPlyTables], tcblack[kPlyTables];
int16_t tnmoves[kPlyTables], tccut[kPlyTables], tscore[kPlyTables];
int16_t tispass[kPlyTables], tcmove[kPlyTables], txmove[kPlyTables];
int16_t tymove[kPlyTables], twindlo[kPlyTables], twindhi[kPlyTables];
int16_t tbesteval[kPlyTables], tbestxmove[kPlyTables], tbestymove[kPlyTables];
int16_t tboardstack[kStackSize];
int16_t* mvstack = tboardstack;
int16_t begbrd, endbrd;
int16_t bestline[16][16];
int32_t timepermove = 5;
int16_t iterate = 1, timemode = 1, killerflag = 1, trimflag = 1, shortflag = 1, randflag = 1;
int16_t mobflag = 1, fastend = 1, oddbits = 0, oddbits2 = 0, debugflag = 0, bestflag = 0;
int16_t alphaflag = 1, evapflag = 1;
int64_t nodecount = 0;

void compmove() {}
void scanmoves() {}
void uptree() {}
int16_t finalvalue() { return 0; }

}  // namespace kx
