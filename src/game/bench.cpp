#include "game/bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/book.h"
#include "engine/root.h"
#include "engine/search.h"
#include "game/computer.h"
#include "game/files.h"
#include "game/panel.h"
#include "game/start.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "ui/display.h"
#include "ui/mouse.h"

namespace kx {

namespace {

struct BenchPosition {
    const char* name;
    int size;
    int shape;
    const char* moves;   // from the start position, "pass" for a pass
};

// Fixed positions: openings, middle games and late middle games on several
// sizes and shapes. Each line's node count is a fingerprint of the search.
const BenchPosition kSuite[] = {
    {"8x8-start", 8, 0, ""},
    {"8x8-opening", 8, 0, "c4 c5 b6 d3 c2 a7"},
    {"8x8-midgame", 8, 0, "d3 c3 b3 e3 f3 c5 f6 g2 b5 c6 f4 a5 h1 f5 d6 e7 d7 e6 d8 c4 c7 b7 a8 b6"},
    {"8x8-late", 8, 0,
     "c4 c5 f6 c3 b5 g7 e3 e6 c2 f3 g3 a5 h8 b3 f4 f2 b4 f5 f7 h3 a3 d2 e2 e1 a6 e7 d7 c1 c6 g8 f1 g4 "
     "d1 b6 b1 d3 g6 b7 f8 a7 c7 h6 a8 b2 g5 g2"},
    {"6x6-late", 6, 0, "b3 d2 e1 b4 c5 b2 c2 b1 a1 c6 e5 e2 c1 a2 a5 a4 a3 e3 f4 f2 d1 f6"},
    {"10x10-opening", 10, 0, "g6 g7 f7 g5 h7 e8"},
    {"14x14-opening", 14, 0, "g6 h6 i7 f6 f5 g5"},
    {"19x19-opening", 19, 0, "k10 k9 k8 k11"},
    {"8x8-shape3", 8, 3, "c4 e3 f5 c5 c3 g6 e2 c2 b3 a3 b6 b5 e6 f7 b2 d3 g5 f6"},
    {"12x12-shape15", 12, 15,
     "g8 h8 h7 f8 e7 d6 e5 h6 h9 h10 i10 f4 d8 f9 g10 j11 d4 f11 h5 i7 j10 d7 e6 g5 d5 c4 b4 h4 e8 h11"},
};

void startboard(int size, int shape) {
    boardx = boardy = static_cast<int16_t>(size);
    bmult = static_cast<int16_t>(size + 2);
    cornmode = static_cast<int16_t>(shape);
    newboard();
}

// Plays a move list from the start; false when a move is not legal.
bool playmoves(const char* moves) {
    const char* s = moves;
    while (*s) {
        while (*s == ' ') ++s;
        if (!*s) break;
        if (std::strncmp(s, "pass", 4) == 0) {
            putpass();
            ++npass;
            s += 4;
        } else {
            const int x = *s++ - 'a' + 1;
            int y = 0;
            while (*s >= '0' && *s <= '9') y = y * 10 + (*s++ - '0');
            if (x < 1 || x > boardx || y < 1 || y > boardy) return false;
            const int16_t p = static_cast<int16_t>(y * bmult + x);
            if (board[p] != 0) return false;
            cxpos = static_cast<int16_t>(x);
            cypos = static_cast<int16_t>(y);
            putpiece(x, y, ccolor, 0);
            if (!islegal) return false;
        }
        ccolor = static_cast<int16_t>(3 - ccolor);
    }
    return true;
}

// Reads a game file as loading does (at most the buffer's size, the rest
// zero) and installs it; nullptr or the reason it was refused.
const char* loadfile(const char* name) {
    static uint8_t buf[kFileBuffer];
    std::memset(buf, 0, sizeof buf);
    // As loading reads it: only a plain file, so a FIFO cannot hang the run.
    const int n = floaddata(name, buf, kFileBuffer);
    if (diskerror) return "cannot read the file (not a plain file, or missing)";
    const char* why = checkgame(buf, n);
    if (why) return why;
    installgame(buf, n);
    return nullptr;
}

struct Totals {
    int64_t nodes = 0;
    double ms = 0;
};

// The computer's turn as F2 gives it in a fresh command pass.
void runturn(const std::string& name, Totals& totals) {
    nodecount = 0;
    // A root without a move leaves the ply-1 value untouched: start it from 0
    // so a pass reads the same whatever position came before.
    tbesteval[1] = 0;
    const auto t0 = std::chrono::steady_clock::now();
    countpieces();
    execcomp();
    const auto t1 = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    char move[8];
    if (tbestxmove[1] <= 0)
        std::snprintf(move, sizeof move, "pass");
    else
        std::snprintf(move, sizeof move, "%c%d", 'A' + tbestxmove[1] - 1, tbestymove[1]);
    std::printf("bench %s move %s value %d maxply %d nodes %lld ms %.1f\n", name.c_str(), move,
                static_cast<int>(tbesteval[1]), static_cast<int>(maxply),
                static_cast<long long>(nodecount), ms);
    std::fflush(stdout);
    totals.nodes += nodecount;
    totals.ms += ms;
}

void usage() {
    std::fprintf(stderr, "usage: kestrix --bench [--iq N] [--set NAME=0|1 ...] [--plain] [FILE ...]\n");
}

// The search switches that --set may change, so that every setting's tree
// can be compared outside the game.
struct Switch {
    const char* name;
    int16_t* flag;
};
const Switch kSwitches[] = {
    {"killerflag", &killerflag}, {"trimflag", &trimflag}, {"shortflag", &shortflag},
    {"mobflag", &mobflag},       {"fastend", &fastend},   {"oddbits", &oddbits},
    {"oddbits2", &oddbits2},     {"losemode", &losemode},
};

// NAME=0 or NAME=1; false with a message when it is neither.
bool setswitch(const std::string& arg, std::vector<std::pair<int16_t*, int16_t>>& sets) {
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    for (const Switch& s : kSwitches) {
        if (name != s.name) continue;
        if (value != "0" && value != "1") {
            std::fprintf(stderr, "kestrix: --set %s takes the value 0 or 1, not '%s'\n", s.name,
                         value.c_str());
            return false;
        }
        sets.emplace_back(s.flag, static_cast<int16_t>(value == "1"));
        return true;
    }
    std::fprintf(stderr, "kestrix: --set: unknown switch '%s' (switches:", name.c_str());
    for (const Switch& s : kSwitches) std::fprintf(stderr, " %s", s.name);
    std::fprintf(stderr, ")\n");
    return false;
}

}  // namespace

int benchmain(int argc, char** argv) {
    hookfloors();
    int iq = 50;
    std::vector<std::string> files;
    std::vector<std::pair<int16_t*, int16_t>> sets;
    bool plain = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--plain") {
            plain = true;
        } else if (a == "--set") {
            if (i + 1 >= argc) {
                usage();
                return 2;
            }
            if (!setswitch(argv[++i], sets)) return 2;
        } else if (a == "--iq") {
            if (i + 1 >= argc) {
                usage();
                return 2;
            }
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (*argv[i] == 0 || *end != 0 || v < 0 || v > 10000) {
                std::fprintf(stderr, "kestrix: --iq takes a whole number from 0 to 10000\n");
                return 2;
            }
            iq = static_cast<int>(v);
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "kestrix: unknown bench option %s\n", a.c_str());
            usage();
            return 2;
        } else {
            files.push_back(a);
        }
    }

    xgamode = -1;
    mouseflag = 0;
    clrvdu();
    randflag = 0;
    bookflag = 0;
    timepermove = 0;
    iqcutoff = static_cast<int16_t>(iq);
    // After the other settings: a game file or a new board does not touch
    // these switches.
    for (const auto& [flag, value] : sets) *flag = value;
    fastboards = !plain;

    Totals totals;
    int refused = 0;
    if (files.empty()) {
        for (const BenchPosition& p : kSuite) {
            startboard(p.size, p.shape);
            if (!playmoves(p.moves)) {
                std::printf("bench %s refused: a move of the built-in line is not legal\n", p.name);
                ++refused;
                continue;
            }
            runturn(p.name, totals);
        }
    } else {
        for (const std::string& f : files) {
            startboard(8, 0);
            if (const char* why = loadfile(f.c_str())) {
                std::printf("bench %s refused: %s\n", f.c_str(), why);
                std::fflush(stdout);
                ++refused;
                continue;
            }
            runturn(f, totals);
        }
    }
    const double secs = totals.ms / 1000.0;
    const long long nps = secs > 0 ? static_cast<long long>(static_cast<double>(totals.nodes) / secs) : 0;
    std::printf("bench total nodes %lld ms %.1f nps %lld\n", static_cast<long long>(totals.nodes),
                totals.ms, nps);
    return refused ? 1 : 0;
}

}  // namespace kx
