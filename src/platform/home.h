// KESTRIX's own folder for players who start it from a menu, where no
// current folder of theirs is at hand.
#pragma once

#include <string>

namespace pc {

// $XDG_DATA_HOME/kestrix, or ~/.local/share/kestrix when that is unset or
// not an absolute path (as the base directory rules ask); empty, with the
// reason in `why`, when there is no home folder either.
std::string homefolder(std::string& why);

// Makes the folder (and the missing ones above it) and makes it the current
// folder, so that game files and printer output land there. False, with the
// reason in `why`, when it cannot be made or entered.
bool enterhome(std::string& why);

}  // namespace pc
