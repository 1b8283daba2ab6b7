// How the window names itself to the window manager: its class, which the
// menu entry's StartupWMClass matches, and its icon.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace pc {

// The class of the program's windows: "kestrix".
extern const char windowclassname[];

// The icon for windows opened from now on: size x size pixels, 0xAARRGGBB.
void setwindowicon(std::vector<uint32_t> argb, int size);

// Before the video subsystem starts: the class it gives to new windows
// (X11 WM_CLASS, the Wayland app id), unless the player set one.
void windowclass();
// After the window is made: its icon (_NET_WM_ICON on X11), when one was set.
void windowicon(SDL_Window* win);

}  // namespace pc
