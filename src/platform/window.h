// The window backend: every video mode in one SDL window, keys, mouse, sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keydecode.h"
#include "platform/pc.h"

namespace pc {

// Whether a display is named in the environment ($DISPLAY, $WAYLAND_DISPLAY).
bool displaynamed();

// Opens the window (and the sound, when there is an audio device). Returns
// nullptr with the reason in `why` when no window can be had.
Backend* openwindow(std::string& why);

// The arrow pointer with its tip at (x, y) on a picture of 640 x height
// pixels (as renderscreen makes it), clipped to the picture.
void drawpointer(uint32_t* out, int height, int x, int y);

// Scales a picture of sw x sh pixels (0xRRGGBB) to dw x dh. Enlarging, each
// axis is repeated to the largest whole multiple that fits and then sampled
// bilinearly, so pixels stay sharp and rows even at any size; shrinking
// averages the pixels each output pixel covers, so none is dropped.
void scalepicture(const uint32_t* src, int sw, int sh, uint32_t* dst, int dw, int dh);

// The whole multiple of 640 x 480 the window opens at on a screen whose
// usable area is usablew x usableh: the largest that fits, at least 1.
int openingscale(int usablew, int usableh);

// Where the picture goes in an output of ow x oh pixels: the largest 4:3
// rectangle, centred.
struct Rect { int x, y, w, h; };
Rect letterbox(int ow, int oh);
// A point of the output (in output pixels) as the mouse driver's coordinates
// of the mode: 640 x 350 in mode 10h, 640 x 200 otherwise, text mode on the
// 8 x 8 grid of its cells; clamped to the screen.
void mousecoords(const Rect& dst, int mode, int px, int py, int& x, int& y);

// Mouse presses between two polls of the game. A click let go before the
// next poll still counts once, where it was made; one older than keepms was
// made while the program was busy (the computer thinking, a piece flashing)
// and is dropped, as a mouse driver that only tells the state at the moment
// of asking would miss it; a key pressed then is dropped too.
struct ClickLatch {
    static constexpr int64_t keepms = 250;
    int bits = 0;         // buttons pressed since the last poll
    int64_t at = 0;       // when the first of them was pressed
    int wx = 0, wy = 0;   // and where, in window points
    void press(int bit, int64_t now, int x, int y);
    // The buttons for a poll at `now` with `held` down; `atpress` tells that a
    // quick click is in them, to be reported at (wx, wy).
    int take(int held, int64_t now, bool& atpress);
};

// The picture in the window as the player sees it now, w x h pixels of
// 0xRRGGBB, everything presented so far drawn; false without a window.
bool windowshown(std::vector<uint32_t>& out, int& w, int& h);

// The PC code of a key press the window sees (SDL scancode, keycode and
// modifiers). False when the key gives nothing here: printable characters
// come as text input instead.
bool windowkey(int scancode, int32_t sym, uint16_t mod, Keycodes& out);

}  // namespace pc
