// Games handed to the page from outside (a share link): taken only when the
// game's own loader would take them, under a name its file prompt could
// have been typed. store.js calls these between two of the game's waits;
// they touch nothing of the running game.
#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "game/files.h"

namespace {

constexpr int kNameMax = 14;   // what the file name prompt takes
constexpr int kNameIn = 256;

char sharename[kNameIn];
uint8_t sharedata[kx::kFileBuffer];

// What typing the name at the prompt would keep: printable characters,
// the first kNameMax of them.
void cleanname() {
    char out[kNameMax + 1];
    int n = 0;
    for (int i = 0; i < kNameIn && sharename[i] != 0 && n < kNameMax; ++i) {
        const unsigned char c = static_cast<unsigned char>(sharename[i]);
        if (c >= 32 && c < 127) out[n++] = static_cast<char>(c);
    }
    out[n] = 0;
    std::memcpy(sharename, out, static_cast<size_t>(n) + 1);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* kxweb_sharename() { return sharename; }
EMSCRIPTEN_KEEPALIVE uint8_t* kxweb_sharedata() { return sharedata; }
EMSCRIPTEN_KEEPALIVE int kxweb_sharecapacity() { return kx::kFileBuffer; }

// The link's name (zero-terminated in kxweb_sharename) and bytes (the
// first of len in kxweb_sharedata): nullptr when the game would load them
// as a file, the name then cleaned in place; otherwise why not.
EMSCRIPTEN_KEEPALIVE const char* kxweb_checkshared(int len) {
    sharename[kNameIn - 1] = 0;
    if (len > kx::kFileBuffer) return "it is longer than a game file can be";
    if (len <= 0) return "it carries no game";
    if (const char* why = kx::checkgame(sharedata, len)) return why;
    cleanname();
    // A name the prompt takes, but no file of the game's own folder.
    if (sharename[0] == 0) return "it names no file";
    if (std::strchr(sharename, '/') != nullptr || std::strcmp(sharename, ".") == 0 ||
        std::strcmp(sharename, "..") == 0)
        return "its name is not a file name";
    if (sharename[std::strlen(sharename) - 1] == '~') return "its name is one of a save's temporary files";
    return nullptr;
}

}  // extern "C"
