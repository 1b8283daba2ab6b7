// The search state a computer move starts from, as the computer's turn sets
// it up, on a stopped clock (no target, no limit); no book, no panel.
#pragma once

#include "engine/root.h"
#include "engine/timing.h"

namespace kxtest {

inline void rootstate() {
    using namespace kx;
    countboard();   // the value table reads the stage of this position
    rootsetup();
    starttime = 0;
    targettime = targetticks = endtarg = zapticks = 0;
}

}  // namespace kxtest
