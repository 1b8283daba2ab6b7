// The bodies of the fuzz targets, shared by the libFuzzer programs
// (*_fuzz.cpp) and by the replay test, which runs every seed and every
// input that once crashed through the same code in the ordinary build.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/search.h"
#include "game/computer.h"
#include "game/files.h"
#include "game/panel.h"
#include "platform/keydecode.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/record.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/sound.h"

namespace fuzz {

// Nothing shown, no keys, a clock that moves on so that no wait can hang.
class QuietBackend : public pc::Backend {
public:
    void present() override {}
    void pump(int) override {}
    int64_t nowms() override { return clock_ += 1; }
    void tone(int) override {}
    void mousestate(int& b, int& x, int& y) override { b = x = y = 0; }
    bool haspointer() override { return false; }
    bool hasgraphics() override { return true; }
    void shutdown() override {}

private:
    int64_t clock_ = 0;
};

inline void quietmachine() {
    static QuietBackend quiet;
    if (pc::backend() != &quiet) {
        pc::setbackend(&quiet);
        pc::fastwaits = true;
        kx::soundflag = 0;
    }
}

[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// A game file as the loader reads it. Whatever the checker accepts must give
// a sound game: a legal size and shape, a record inside its array, a ring of
// border squares and only the four square codes; the game must then count,
// draw and let the computer move without leaving its arrays.
inline int gamefile(const uint8_t* data, size_t size) {
    quietmachine();
    static uint8_t buf[kx::kFileBuffer];
    std::memset(buf, 0, sizeof buf);
    const int len = size < sizeof buf ? static_cast<int>(size) : static_cast<int>(sizeof buf);
    std::memcpy(buf, data, static_cast<size_t>(len));
    if (kx::checkgame(buf, len) != nullptr) return 0;
    kx::installgame(buf, len);
    const int n = kx::boardx;
    if (n < 4 || n > kx::kMaxSize || kx::boardy != n || kx::bmult != n + 2) broken("board size");
    if (kx::cornmode < 0 || kx::cornmode > 15) broken("corner shape");
    if (kx::ngame < 0 || kx::ngame >= kx::kRecordSize) broken("record length");
    if (kx::ccolor != 1 && kx::ccolor != 2) broken("side to move");
    for (int y = 0; y <= n + 1; ++y)
        for (int x = 0; x <= n + 1; ++x) {
            const int v = kx::board[y * kx::bmult + x];
            const bool ring = x == 0 || y == 0 || x == n + 1 || y == n + 1;
            if (ring ? v != -4 : (v != 0 && v != 1 && v != 2 && v != -4)) broken("square code");
        }
    kx::xgamode = static_cast<int16_t>(size % 4) - 1;
    kx::initsprites(0);
    kx::clrvdu();
    kx::drawboard();
    kx::countpieces();
    if (kx::nwhite + kx::nblack < kx::nempty && kx::npass < 2) {
        kx::timepermove = 0;
        kx::iqcutoff = 0;
        kx::execcomp();
    }
    return 0;
}

// Bytes from a terminal, decoded the way the terminal backend reads them:
// key after key, asking again without `more` when a sequence may go on.
// Every call must take a sane number of bytes and give a key in the PC form.
inline int keys(const uint8_t* data, size_t size) {
    const int len = static_cast<int>(size);
    int pos = 0;
    while (pos < len) {
        pc::Keycodes out{};
        int took = pc::keydecode(data + pos, len - pos, true, out);
        if (took == 0) took = pc::keydecode(data + pos, len - pos, false, out);
        if (took < 1 || took > len - pos) broken("bytes taken");
        if (out.n < 0 || out.n > 2) broken("key length");
        if (out.n == 2 && out.code[0] != 0) broken("extended key without its 0");
        pos += took;
    }
    // ncurses key numbers and code points from the same bytes.
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t v;
        std::memcpy(&v, data + i, 4);
        pc::Keycodes out{};
        if (pc::cursekey(static_cast<int>(v & 0xFFFF), out) && (out.n < 1 || out.n > 2)) broken("curses key");
        const int c = pc::fromunicode(v);
        if (c < -1 || c > 255) broken("character code");
    }
    return 0;
}

}  // namespace fuzz
