// kestrix_stress: the computer plays both sides of whole games, headless, and
// every move is checked against the reference rules of refrules.cpp.
//
//   kestrix_stress                 the bounded sample that CI runs
//   kestrix_stress --full          every size, shape, aim, budget and switch
//   kestrix_stress --long 1000     a thousand games in one process; memory
//                                  use after 10 games and at the end
//   kestrix_stress --game GAME     one game, as printed with a fault
//   --ui                           games through the game loop's auto-play
//   --shard K/N                    only games K, K+N, K+2N ... of the list
//   --verbose                      one line per game
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <vector>
#include <sys/time.h>
#include <unistd.h>

#include "engine/movelist.h"
#include "engine/search.h"
#include "game/computer.h"
#include "game/loop.h"
#include "game/panel.h"
#include "game/start.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/record.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/sound.h"
#include "refrules.h"

namespace {

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
    char b[2048];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(b, sizeof b, f, ap);
    va_end(ap);
    return b;
}

// The machine for a run without anyone watching: nothing is shown, and the
// clock moves on by itself so that no wait can hang. No key is ever pressed,
// except in a game played through the game loop: there the player presses
// F3 for auto-play, and once the game is over ESC and y to leave it.
class QuietBackend : public pc::Backend {
public:
    enum Player { none, start, playing, leaving };
    Player player = none;

    void present() override {}
    void pump(int) override {
        switch (player) {
        case none: break;
        case start:
            pc::pushext(0x3D);
            player = playing;
            break;
        case playing:
            if (kx::nwhite + kx::nblack >= kx::nempty || kx::npass > 1) {
                pc::pushkey(27);
                player = leaving;
            }
            break;
        case leaving: pc::pushkey('y'); break;
        }
    }
    int64_t nowms() override { return clock_ += 1; }
    void tone(int) override {}
    void mousestate(int& b, int& x, int& y) override { b = x = y = 0; }
    bool haspointer() override { return false; }
    bool hasgraphics() override { return true; }
    void shutdown() override {}

private:
    int64_t clock_ = 0;
};

// One game of the run. The budget `iq` holds from the first move, or, when
// `late` is above 0, only once at most `late` squares are empty, the game
// being played at IQ 50 until then: large budgets cost too much on open
// boards for whole games, and the late game is where their lines run deep.
struct Game {
    int n = 8, shape = 0, lose = 0, iq = 50, late = 0, fastend = 1, odd = 0, mode = -1, best = 0;
    unsigned seed = 1;

    std::string label() const {
        return fmt("%d,%d,%d,%d,%d,%d,%d,%d,%d,%u", n, shape, lose, iq, late, fastend, odd, mode, best, seed);
    }
    bool parse(const char* s) {
        return std::sscanf(s, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%u", &n, &shape, &lose, &iq, &late, &fastend, &odd, &mode,
                           &best, &seed) == 10 &&
               n >= 4 && n <= kx::kMaxSize && shape >= 0 && shape <= 15 && mode >= -1 && mode <= 2 && iq >= 0 &&
               iq <= 145;
    }
    int budget(int empties) const { return late > 0 && empties > late ? 50 : iq; }
};

struct Totals {
    long games = 0, moves = 0, passes = 0, faults = 0;
};

const int kBudgets[] = {0, 50, 145};

// At IQ 145 a whole game fits the time on boards up to 5 x 5; on larger ones
// the budget takes over for the last empty squares.
int lateof(int n, int iq, int late) { return iq < 145 || n <= 5 ? 0 : late; }

// Every size, shape and aim at IQ 0 and 50 with each setting of the exact
// search (on, off) and of the odd bits (off, on); at IQ 145 each once, the
// settings rotating. Display mode and the best line rotate along.
std::vector<Game> fulllist() {
    std::vector<Game> list;
    for (int iq : kBudgets)
        for (int n = 4; n <= 19; ++n)
            for (int shape = 0; shape < 16; ++shape)
                for (int lose = 0; lose < 2; ++lose)
                    for (int sw = 0; sw < 4; ++sw) {
                        const int i = static_cast<int>(list.size());
                        if (iq == 145 && sw != (shape + lose) % 4) continue;
                        Game g;
                        g.n = n;
                        g.shape = shape;
                        g.lose = lose;
                        g.iq = iq;
                        g.late = lateof(n, iq, 16);
                        g.fastend = sw & 1 ? 0 : 1;
                        g.odd = sw >> 1;
                        g.mode = i % 4 - 1;
                        g.best = i % 3 == 0 ? 15 : 0;
                        g.seed = static_cast<unsigned>(i + 1);
                        list.push_back(g);
                    }
    return list;
}

// The sample: every size at each budget, the shapes, aims and settings
// spread over them.
std::vector<Game> samplelist() {
    std::vector<Game> list;
    for (int k = 0; k < 5; ++k)
        for (int n = 4; n <= 19; ++n) {
            const int i = static_cast<int>(list.size());
            Game g;
            g.n = n;
            g.shape = (n * 5 + k * 7) % 16;
            g.lose = (n + k) % 2;
            g.iq = kBudgets[(n + k) % 3];
            g.late = lateof(n, g.iq, 12);
            g.fastend = i % 4 < 2;
            g.odd = i % 2;
            g.mode = i % 4 - 1;
            g.best = i % 3 == 0 ? 15 : 0;
            g.seed = static_cast<unsigned>(1000 + i);
            list.push_back(g);
        }
    // The standard board with its opening book, and whole games at IQ 145.
    const Game extra[] = {{8, 0, 0, 50, 0, 1, 0, 2, 15, 7}, {8, 0, 1, 145, 12, 0, 1, 1, 0, 8},
                          {5, 1, 0, 145, 0, 1, 1, 0, 15, 9}, {6, 3, 0, 145, 0, 1, 0, 2, 0, 10}};
    for (const Game& g : extra) list.push_back(g);
    return list;
}

// Games for the long run: small budgets, sizes and shapes rotating, the
// largest board among the first ten.
Game longgame(long i) {
    Game g;
    g.n = 4 + static_cast<int>((i * 7) % 16);
    g.shape = static_cast<int>((i * 3) % 16);
    g.lose = static_cast<int>(i % 2);
    g.iq = static_cast<int>(i % 3) * 5;
    g.fastend = (i / 2) % 2 == 0;
    g.mode = static_cast<int>(i % 4) - 1;
    g.seed = static_cast<unsigned>(i + 1);
    return g;
}

char watchline[200];
bool trace = false;
void onwatchdog(int) {
    ssize_t r = write(2, watchline, std::strlen(watchline));
    (void)r;
    _exit(3);
}

// SIGPROF once the process has used that many seconds of processor time
// from now (0: never).
void watch(int seconds) {
    itimerval t{};
    t.it_value.tv_sec = seconds;
    setitimer(ITIMER_PROF, &t, nullptr);
}

QuietBackend quiet;

class Checker {
public:
    Checker(const Game& g, Totals& t) : g_(g), t_(t) {}

    // The same game played by auto-play in the game loop, then checked
    // entry by entry from its record.
    int runui() {
        setup();
        kx::iqcutoff = static_cast<int16_t>(g_.iq);
        kx::cursorflag = 1;
        pc::flushkeys();
        quiet.player = QuietBackend::start;
        kx::game();
        quiet.player = QuietBackend::none;
        if (kx::cmdkey == 3) return fault("the game loop ended the program");
        int side = 2;
        for (int k = 1; k <= kx::ngame; ++k) {
            const int e = kx::mgame[k], c = e >> 10, x = e & 31, y = (e >> 5) & 31;
            turns_ = k;
            if (c != side) return fault(fmt("entry %d is by colour %d", k, c));
            if (x == 0 && y == 0) {
                ++t_.passes;
                if (ref::nmoves(pos_, c) > 0) return fault("passed with a legal move");
            } else {
                ++t_.moves;
                if (!ref::play(pos_, x, y, c)) return fault("illegal move " + square(x, y));
            }
            side = 3 - side;
        }
        if (!sameboard("when the game was left")) return faults_;
        ended();
        return faults_;
    }

    // Plays the game; returns the number of faults found.
    int run() {
        setup();
        if (!sameboard("new board")) return faults_;
        if (kx::nempty != ref::playable(pos_)) fault(fmt("nempty %d, playable squares %d", kx::nempty, ref::playable(pos_)));
        const int limit = 2 * ref::playable(pos_) + 8;
        for (int turn = 0;; ++turn) {
            kx::countpieces();
            if (!counts()) return faults_;
            if (kx::nwhite + kx::nblack >= kx::nempty || kx::npass > 1) break;
            if (turn > limit) return fault(fmt("the game does not end after %d turns", turn));
            if (!oneturn()) return faults_;
            kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
        }
        ended();
        return faults_;
    }

private:
    void setup() {
        kx::boardx = kx::boardy = static_cast<int16_t>(g_.n);
        kx::bmult = static_cast<int16_t>(g_.n + 2);
        kx::cornmode = static_cast<int16_t>(g_.shape);
        kx::losemode = static_cast<int16_t>(g_.lose);
        kx::timepermove = 0;
        kx::fastend = static_cast<int16_t>(g_.fastend);
        kx::oddbits = kx::oddbits2 = static_cast<int16_t>(g_.odd);
        kx::bestflag = static_cast<int16_t>(g_.best);
        kx::randflag = 1;
        kx::debugflag = 0;
        kx::soundflag = 0;
        kx::xgamode = static_cast<int16_t>(g_.mode);
        pc::seedrandom(g_.seed);
        kx::initsprites(0);
        kx::clrvdu();
        kx::newboard();
        kx::drawboard();
        pos_ = ref::start(g_.n, g_.shape);
    }

    // One computer turn for kx::ccolor, checked.
    bool oneturn() {
        const int c = kx::ccolor;
        const int before = kx::ngame, passesbefore = kx::npass;
        const int legal = ref::nmoves(pos_, c);
        const int iq = g_.budget(ref::count(pos_, ref::kEmpty));
        kx::iqcutoff = static_cast<int16_t>(iq);
        const auto m0 = std::chrono::steady_clock::now();
        kx::execcomp();
        ++turns_;
        if (trace)
            std::printf("  turn %d: %s %.3f s, %lld nodes\n", turns_, kx::mgame[kx::ngame] & 1023 ? square(kx::mgame[kx::ngame] & 31, (kx::mgame[kx::ngame] >> 5) & 31).c_str() : "pass",
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - m0).count(),
                        static_cast<long long>(kx::nodecount));
        if (kx::ccolor != c) return fault("side to move changed inside the computer's turn");
        if (kx::aborted == 1) return fault("move aborted with no key pressed");
        if (kx::maxply < 0 || kx::maxply >= kx::kPlyTables)
            return fault(fmt("search reached ply %d", kx::maxply));
        if (kx::iqcutoff != iq) return fault(fmt("budget %d after the move", kx::iqcutoff));
        if (kx::ngame != before + 1)
            return fault(fmt("record grew by %d (best move %d,%d)", kx::ngame - before, kx::tbestxmove[1], kx::tbestymove[1]));
        if (kx::ngame >= kx::kRecordSize) return fault("record past its end");
        const int e = kx::mgame[kx::ngame];
        if (e >> 10 != c) return fault(fmt("record entry %d has the wrong colour", e));
        const int x = e & 31, y = (e >> 5) & 31;
        if (x == 0 && y == 0) {
            ++t_.passes;
            if (legal > 0) return fault(fmt("passed with %d legal moves", legal));
            if (kx::npass != passesbefore + 1) return fault(fmt("pass count %d", kx::npass));
            return sameboard("after a pass");
        }
        ++t_.moves;
        if (ref::flips(pos_, x, y, c) == 0) return fault("illegal move " + square(x, y));
        ref::play(pos_, x, y, c);
        if (kx::npass != 0) return fault("pass count not reset by a move");
        return sameboard("after " + square(x, y));
    }

    // After the end: the result by the rules, and a replay of the record.
    void ended() {
        const bool full = ref::count(pos_, ref::kEmpty) == 0;
        const bool stuck = ref::nmoves(pos_, 1) == 0 && ref::nmoves(pos_, 2) == 0;
        if (!full && !stuck) {
            fault("game ended with moves left");
            return;
        }
        if (kx::ngame == 0) return;
        const int last = kx::mgame[kx::ngame] >> 10;
        int moves = 0;
        for (int k = 1; k <= kx::ngame; ++k)
            if (kx::mgame[k] & 1023) ++moves;
        kx::replaygame(0);
        if (kx::ngame != moves) fault(fmt("replay kept %d of %d moves", kx::ngame, moves));
        if (kx::ccolor != 3 - last) fault("side to move after the replay");
        sameboard("after the replay");
    }

    bool counts() {
        int w = ref::count(pos_, ref::kWhite), b = ref::count(pos_, ref::kBlack), e = ref::count(pos_, ref::kEmpty);
        if (kx::nwhite == w && kx::nblack == b && kx::nsqrs == e) return true;
        return fault(fmt("counts %d/%d/%d, expected %d/%d/%d", kx::nwhite, kx::nblack, kx::nsqrs, w, b, e));
    }

    // The program's board, ring included, against the reference position.
    bool sameboard(const std::string& when) {
        const int n = g_.n, m = n + 2;
        if (kx::boardx != n || kx::boardy != n || kx::bmult != m) return fault("board size changed " + when);
        for (int y = 0; y <= n + 1; ++y)
            for (int x = 0; x <= n + 1; ++x) {
                int v = kx::board[y * m + x];
                bool ring = x == 0 || y == 0 || x == n + 1 || y == n + 1;
                int want = ring ? -4 : (pos_.at(x, y) == ref::kGone ? -4 : pos_.at(x, y));
                if (v != want) {
                    std::string at = ring ? fmt("(%d,%d)", x, y) : square(x, y);
                    return fault(fmt("square %s is %d, expected %d %s\nexpected:\n%s", at.c_str(), v, want,
                                     when.c_str(), ref::show(pos_).c_str()));
                }
            }
        return true;
    }

    static std::string square(int x, int y) {
        return fmt("%c%d", 'A' + x - 1, y);
    }

    bool fault(const std::string& what) {
        ++faults_;
        std::fprintf(stderr, "FAULT game %s turn %d: %s\n", g_.label().c_str(), turns_, what.c_str());
        return false;
    }

    Game g_;
    Totals& t_;
    ref::Pos pos_;
    int faults_ = 0, turns_ = 0;
};

long memkb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long v = -1;
    size_t len = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, len) == 0 && line[len] == ':') v = std::strtol(line + len + 1, nullptr, 10);
    std::fclose(f);
    return v;
}

int usage() {
    std::fprintf(stderr,
                 "usage: kestrix_stress [--full] [--long N] [--game GAME] [--ui] [--shard K/N] [--watchdog S] [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool full = false, verbose = false, ui = false;
    long longrun = 0;
    int shard = 0, shards = 1, watchdog = 600;
    std::vector<Game> list;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--full") full = true;
        else if (a == "--verbose") verbose = true;
        else if (a == "--ui") ui = true;
        else if (a == "--trace") verbose = trace = true;
        else if (a == "--long" && i + 1 < argc) longrun = std::atol(argv[++i]);
        else if (a == "--watchdog" && i + 1 < argc) watchdog = std::atoi(argv[++i]);
        else if (a == "--shard" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d/%d", &shard, &shards) != 2 || shards < 1 || shard < 0 || shard >= shards)
                return usage();
        } else if (a == "--game" && i + 1 < argc) {
            Game g;
            if (!g.parse(argv[++i])) return usage();
            list.push_back(g);
        } else return usage();
    }
    if (list.empty() && !longrun) list = full ? fulllist() : samplelist();

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    pc::setbackend(&quiet);
    pc::fastwaits = true;
    kx::hookfloors();   // as the game at start
    // The watchdog counts the processor time the game takes, not the time
    // on the wall: a game never seems to hang because the machine is busy.
    std::signal(SIGPROF, onwatchdog);

    Totals t;
    const auto t0 = std::chrono::steady_clock::now();
    const long count = longrun ? longrun : static_cast<long>(list.size());
    long hwm10 = -1, rss10 = -1;
    for (long i = 0; i < count; ++i) {
        if (i % shards != shard) continue;
        Game g = longrun ? longgame(i) : list[static_cast<size_t>(i)];
        if (verbose) std::printf("game %s ...\n", g.label().c_str());
        std::snprintf(watchline, sizeof watchline, "HANG game %s: still running after %d s of processor time\n",
                      g.label().c_str(), watchdog);
        watch(watchdog);
        const long moves0 = t.moves;
        const auto g0 = std::chrono::steady_clock::now();
        t.faults += ui ? Checker(g, t).runui() : Checker(g, t).run();
        watch(0);
        ++t.games;
        if (verbose)
            std::printf("game %s: %ld moves, %.2f s\n", g.label().c_str(), t.moves - moves0,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - g0).count());
        if (longrun && t.games == 10) {
            hwm10 = memkb("VmHWM");
            rss10 = memkb("VmRSS");
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("stress: %ld games, %ld moves, %ld passes, %.1f seconds, %ld faults\n", t.games, t.moves, t.passes,
                secs, t.faults);
    if (longrun) {
        long hwm = memkb("VmHWM"), rss = memkb("VmRSS");
        std::printf("memory: peak %ld kB and resident %ld kB after 10 games; peak %ld kB and resident %ld kB after %ld\n",
                    hwm10, rss10, hwm, rss, t.games);
        // Nothing is allocated while games are played: the peak must not creep.
        if (hwm10 > 0 && hwm - hwm10 > 4096) {
            std::printf("memory grew by %ld kB\n", hwm - hwm10);
            return 1;
        }
    }
    return t.faults ? 1 : 0;
}
