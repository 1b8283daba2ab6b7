// The mouse driver, INT 33h functions 0 to 3.
#include <algorithm>

#include "platform/internal.h"
#include "platform/pc.h"

namespace pc {

namespace {
struct Driver {
    int visibility = -1;        // the pointer shows at 0
    // No pump count equals -1, so the first function 3 after a reset reads without yielding.
    int64_t lastreadpump = -1;  // pumpcount() at the last function 3
};
Driver drv;
}  // namespace

void mouse(int f, int& bx, int& cx, int& dx) {
    Backend* b = backend();
    bool present = b->haspointer();
    switch (f) {
    case 0:
        drv.visibility = -1;
        bx = present ? 2 : 0;
        cx = dx = 0;
        markchanged();
        break;
    case 1:
        // Shows stop at 0 but hides keep counting: two hides from 0 give -2, which takes two shows
        // to undo, and a third show adds nothing.
        if (present && drv.visibility < 0) {
            ++drv.visibility;
            markchanged();
        }
        break;
    case 2:
        if (present) {
            --drv.visibility;
            markchanged();
        }
        break;
    case 3: {
        if (!present) {
            bx = cx = dx = 0;
            break;
        }
        if (pumpcount() == drv.lastreadpump) yieldframe();
        // Counted again after the yield; an earlier count would make the next read skip its own
        // yield.
        drv.lastreadpump = pumpcount();
        int buttons = 0, x = 0, y = 0;
        b->mousestate(buttons, x, y);
        // Text mode shares the 200-line range, so each of its 25 rows spans 8 units.
        int maxy = videomode == 0x10 ? 349 : 199;
        bx = buttons & 7;
        cx = std::clamp(x, 0, 639);
        dx = std::clamp(y, 0, maxy);
        break;
    }
    default:
        break;
    }
}

bool pointervisible() { return drv.visibility >= 0 && backend()->haspointer(); }

void resetmouse() { drv = Driver{}; }

}  // namespace pc
