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
//   prepare()           with leafmoves true, genmoves in two steps: the
//   emitlist()          node's number of moves, then either the list as
//   emitleaves(e)       genmoves() makes it or, when every child will be
//                       scored as a leaf, only e[1 .. n] (Leaf, movelist.h)
//   play(k)             makes the move of store entry k (the node's cursor
//                       plus cmove) for ccolor; ceval = its move score
//   swapentries(a, b)   store entries a and b were exchanged
//   mayhold(x, y)       false only when (x, y) is surely not in the node's list
//   savenode()          keeps the node's position at ply cply; restorenode()
//   restorenode()       takes it back (and with it the node's last move)
//   empty(i)            whether the square at list position i is empty
//   flip(i, c)          colour c's move on list position i: the number of
//                       pieces it turns and the move made, or 0 and nothing changed
//   test(i, c)          the same count, nothing changed
//   exchange(a, b)      exchanges list positions a and b (in sqrpos, sqrx and
//                       sqry by leave() at the latest)
//   column(i) row(i)    the column and row of list position i
//   at(x, y)            the code the board holds at (x, y): 0, 1 or 2
//
// The exact search asks for positions as values, so that the word boards
// keep them in registers (on the other boards Pos is empty and the board
// itself holds the position, kept and taken back as above):
//
//   here()              the position the board holds
//   hold(at, p)         at the exact node of ply p: its position `at` kept
//   flip(to, from, i, c, p)   the move of flip(i, c) from `from` at ply p;
//                       `to` the result
//   test(at, i, c)      test(i, c) on `at`
//   back(from, p)       the position `from` of ply p again after a move
//
// The plain board is the reference: the others make the same lists, moves
// and counts with words of bits.
#pragma once

#include "engine/bitboard.h"
#include "engine/linebits.h"
#include "engine/plainboard.h"
