// The browser backend: the emulated PC shown by a web page. The game runs in
// a Worker; frames, tones and files go to the page by messages, keys and the
// mouse come back the same way and are taken in at the game's waits.
#pragma once

#include "platform/pc.h"

namespace pc {

// The backend of the page (one per Worker).
Backend* openweb();

}  // namespace pc
