#include "platform/windowicon.h"

#include <SDL.h>

#include <cstdlib>
#include <utility>

namespace pc {

const char windowclassname[] = "kestrix";

namespace {
std::vector<uint32_t> iconpixels;
int iconsize = 0;
}  // namespace

void setwindowicon(std::vector<uint32_t> argb, int size) {
    if (size <= 0 || argb.size() != static_cast<size_t>(size) * static_cast<size_t>(size)) return;
    iconpixels = std::move(argb);
    iconsize = size;
}

void windowclass() {
    // SDL reads these when the video subsystem starts; without them the class
    // would follow the name the program was started under.
    setenv("SDL_VIDEO_X11_WMCLASS", windowclassname, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowclassname, 0);
}

void windowicon(SDL_Window* win) {
    if (!win || iconsize == 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(iconpixels.data(), iconsize, iconsize, 32, iconsize * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(win, s);
    SDL_FreeSurface(s);
}

}  // namespace pc
