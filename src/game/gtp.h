// kestrix --gtp: the computer player as a Go Text Protocol engine.
#pragma once
#include <string>

#include "game/gtpparse.h"

namespace kx {

// The session on standard input and output; the program's exit status.
int gtpmain();

// A session on the given descriptors: commands are read from infd until quit,
// end of input, an over-long line or binary junk; responses go to outfd.
// 0 for quit or end of input, 1 when the input was not a controller's.
int gtpsession(int infd, int outfd);

// Carries out one command on the game and returns its whole response
// ("= ...\n\n" or "? ...\n\n"); quit is set by the quit command.
std::string gtpcommand(const GtpCommand& cmd, bool& quit);

}  // namespace kx
