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
#include "game/gtp.h"
#include "game/gtpparse.h"
#include "game/panel.h"
#include "game/start.h"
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
        kx::hookfloors();   // as the game at start
    }
}

[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// Every square of the board a legal code, inside an unbroken ring.
inline void soundboard() {
    const int n = kx::boardx;
    if (n < 4 || n > kx::kMaxSize || kx::boardy != n || kx::bmult != n + 2) broken("board size");
    if (kx::ngame < 0 || kx::ngame >= kx::kRecordSize) broken("record length");
    for (int y = 0; y <= n + 1; ++y)
        for (int x = 0; x <= n + 1; ++x) {
            const int v = kx::board[y * kx::bmult + x];
            const bool ring = x == 0 || y == 0 || x == n + 1 || y == n + 1;
            if (ring ? v != -4 : (v != 0 && v != 1 && v != 2 && v != -4)) broken("square code");
        }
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
    soundboard();
    if (kx::cornmode < 0 || kx::cornmode > 15) broken("corner shape");
    if (kx::ccolor != 1 && kx::ccolor != 2) broken("side to move");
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

// Commands as a controller would send them, split and parsed the way the
// engine reads them and carried out on the game. Each input starts a fresh
// game at a fixed small strength; the commands that would make the computer
// think for seconds of real time are left out.
inline int gtp(const uint8_t* data, size_t size) {
    quietmachine();
    pc::seedrandom(1);
    static const char* const reset[] = {
        "kestrix-time 0", "kestrix-iq 10", "kestrix-lose 0", "boardsize 8", "kestrix-corner 0",
        "kestrix-set bookflag 1", "kestrix-set randflag 1", "kestrix-set fastend 1",
        "kestrix-set oddbits 0", "kestrix-set oddbits2 0", "clear_board"};
    bool quit = false;
    for (const char* line : reset) {
        kx::GtpCommand cmd;
        if (kx::gtpparse(line, cmd) != kx::GtpLine::Command) broken("reset command not read");
        kx::gtpcommand(cmd, quit);
    }
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (;;) {
        std::size_t len = 0;
        const kx::GtpSplit split = kx::gtpsplit(rest, len);
        if (split == kx::GtpSplit::Partial) {
            if (rest.size() >= kx::kGtpMaxLine || rest.find('\n') != std::string_view::npos) broken("partial line");
            return 0;
        }
        if (split == kx::GtpSplit::TooLong) {
            if (rest.size() < kx::kGtpMaxLine || rest.substr(0, kx::kGtpMaxLine).find('\n') != std::string_view::npos)
                broken("too long");
            // Answered and skipped to its end, as the session does; fed in
            // two pieces, as reads may cut it.
            const std::size_t lf = rest.find('\n');
            if (lf == std::string_view::npos) return 0;
            kx::GtpOverlong line;
            line.feed(rest.substr(0, lf / 2));
            line.feed(rest.substr(lf / 2, lf - lf / 2));
            rest.remove_prefix(lf + 1);
            if (!line.answered()) continue;
            const std::string answer = line.answer();
            if (answer[0] != '?' || answer.size() < 3 || answer.find("\n\n") != answer.size() - 2 ||
                answer.find(" line too long") == std::string::npos)
                broken("answer to a line too long");
            for (std::size_t i = 1; answer[i] != ' '; i++)
                if (answer[i] < '0' || answer[i] > '9') broken("id of a line too long");
            continue;
        }
        if (len >= rest.size() || rest[len] != '\n' || rest.substr(0, len).find('\n') != std::string_view::npos)
            broken("line end");
        kx::GtpCommand cmd;
        const kx::GtpLine kind = kx::gtpparse(rest.substr(0, len), cmd);
        rest.remove_prefix(len + 1);
        if (kind == kx::GtpLine::Blank) continue;
        for (char c : cmd.id)
            if (c < '0' || c > '9') broken("id");
        if (cmd.id.empty() && cmd.name.empty()) broken("empty command");
        auto word = [](const std::string& w) {
            for (unsigned char c : w)
                if (c <= ' ' || c == 0x7F || c == '#') broken("space or control character in a word");
        };
        word(cmd.name);
        for (const std::string& a : cmd.args) {
            if (a.empty()) broken("empty argument");
            word(a);
        }
        if (cmd.name == "kestrix-time" || cmd.name == "kestrix-iq" || cmd.name == "time_settings" ||
            cmd.name == "time_left")
            continue;
        const std::string answer = kx::gtpcommand(cmd, quit);
        if (answer.size() < 3 || (answer[0] != '=' && answer[0] != '?')) broken("answer");
        if (answer.compare(1, cmd.id.size(), cmd.id) != 0) broken("answer without the id");
        if (answer.find("\n\n") != answer.size() - 2) broken("answer not ended by one empty line");
        soundboard();
        if (quit) return 0;
    }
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
