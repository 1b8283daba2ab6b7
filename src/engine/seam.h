// The board seam of the search. The main search, the exact endgame and the
// move list are templates over a board type B and compiled once per board;
// the root picks the board once (compmove in search.cpp) and nothing below
// asks which board it is on.
//
// A board is a struct of static functions over its own state, which mirrors
// `board` while a search runs on it (`board` itself keeps the root position):
//
//   enter() leave()     at the root: take the position of `board`, or false
//                       when the position or the square list does not suit
//   genmoves()          the node's list at mvx ... mvflip (nmoves entries, in
//                       square-list order) with the board's own data of each
//                       entry: what play() needs to make the move
//   play(k)             makes the move of store entry k (the node's cursor
//                       plus cmove) for ccolor; ceval = its move score
//   swapentries(a, b)   store entries a and b were exchanged
//   mayhold(x, y)       false only when (x, y) is surely not in the node's list
//   savenode()          keeps the node's position at ply cply; restorenode()
//   restorenode()       takes it back (and with it the node's last move)
//   empty(i)            whether the square at list position i is empty
//   flip(i)             ccolor's move on list position i: the number of pieces
//                       it turns and the move made, or 0 and nothing changed
//   test(i)             the same count, nothing changed
//   swapped(a, b)       list positions a and b (sqrpos, sqrx, sqry) were exchanged
//   at(x, y)            the code the board holds at (x, y): 0, 1 or 2
//
// flip and test work on the square of list position i, whose column and row
// the caller has put in cxpos and cypos. The plain board is the reference:
// the others make the same lists, moves and counts with words of bits.
#pragma once

#include "engine/bitboard.h"
#include "engine/linebits.h"
#include "engine/plainboard.h"
