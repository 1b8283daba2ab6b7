// kestrix --gtp: the computer player as a Go Text Protocol engine.
//
// Vertices are the program's square notation: a column letter from A (I is
// a column too), the row from 1 at the top, either case, or "pass". The
// controller need not send passes: play or genmove for the colour that is
// not to move records the pass of the side to move when it has no move.
// undo takes back the last play or genmove, whatever it recorded (a pass
// and a move, or nothing when genmove passed at the end).
// final_score counts the pieces only; empty squares go to nobody.
//
// Besides the standard commands:
//   kestrix-corner N      corner shape 0..15 (starts a new game)
//   kestrix-lose 0|1      play to lose
//   kestrix-time SECONDS  average time per move, 0..999999; 0 plays at the
//                         fixed strength and, as the time keys do, sets IQ 10
//   kestrix-iq N          fixed strength 0..145, used at time 0
//   kestrix-set NAME 0|1  a search switch: bookflag iterate timemode killerflag
//                         trimflag shortflag randflag mobflag fastend oddbits
//                         oddbits2
// time_settings and time_left become a time per move before each genmove:
// a third of what one move may take.
#pragma once
#include <string>

#include "game/gtpparse.h"

namespace kx {

// The session on standard input and output; the program's exit status.
int gtpmain();

// A session on the given descriptors: commands are read from infd until quit
// or end of input; responses go to outfd. A line of kGtpMaxLine bytes or more
// is answered "? line too long" and skipped. 0 for quit or end of input.
int gtpsession(int infd, int outfd);

// Forgets the session's undo history and clocks: the next command begins a
// new session, on the board the settings name.
void gtpnewsession();

// Carries out one command on the game and returns its whole response
// ("= ...\n\n" or "? ...\n\n"); quit is set by the quit command.
std::string gtpcommand(const GtpCommand& cmd, bool& quit);

}  // namespace kx
