// Auto-play on the clock, with ESC and Ctrl-F pressed at random moments:
// every computer move keeps to its hard limit (allowing for the root move in
// progress when it passes), and whatever the keys interrupt, the game stays
// consistent with its record.
//
// The clock is the emulated PC's, and the work done moves it: a thousand
// nodes searched are a millisecond, a wait is the time waited. So the game
// sees its time run out in the same places on a busy machine as on an idle
// one, and a move that overruns its limit does so by its own doing; the real
// clock's figures are for `./kestrix.sh measure` (tools/timeplay).
//
// The referee is the backend: it sees every pump the program makes. A pump
// with no timeout comes from the search reading the keyboard between root
// moves, so the gaps between them are the root moves' times; timermoves
// growing marks the end of a computer move; cmdkey 0 means the game loop is
// between commands, where the whole game is checked against a replay of the
// record by the reference rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../stress/refrules.h"
#include "engine/book.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "game/loop.h"
#include "game/panel.h"
#include "game/start.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/record.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/sound.h"

namespace {

constexpr uint8_t kEsc = 27, kCtrlF = 6, kF3 = 0x3D;

struct Play {
    int size;             // board size
    int seconds;          // timepermove
    bool iterate;         // iterative deepening
    bool average;         // timemode: targets follow the time saved so far
    bool book;            // the opening book
    int iq;               // iqcutoff (its budget when not iterating)
    int moves;            // stop after this many computer moves (0: the whole game)
    double keyevery;      // mean seconds between injected keys (0: none)
    uint32_t seed;
    int64_t runms;        // the run must be over by then, on the game's clock
};

// Nodes searched in a millisecond of the game's clock.
constexpr int64_t kNodesPerMs = 1000;
// Beyond the longest root move, what a move may overrun its limit by: the
// tick boundary, and the drawing after the search.
constexpr int64_t kSlackMs = 250;

struct Figures {
    int moves = 0, aborted = 0, stopped = 0, zapped = 0, nolimit = 0, book = 0;
    int esc = 0, ctrlf = 0, escsearch = 0, ctrlfsearch = 0, questions = 0, resumes = 0;
    // Moves with a hard limit: the largest elapsed / limit, and elapsed -
    // limit in ms; the same for moves whose only limit is the soft target.
    double worst = 0, worstsoft = 0;
    int64_t worstover = -1000000000, worstoversoft = -1000000000;
    int64_t longestroot = 0;    // longest root move, ms
    double sumtarget = 0;       // elapsed / soft target, summed over searched moves
    int searched = 0;
    int64_t longest = 0;        // longest move, ms
    double target = 0;          // largest elapsed / soft target
    int games = 0;
    std::vector<std::string> faults;

    void add(const Figures& o) {
        moves += o.moves, aborted += o.aborted, stopped += o.stopped, zapped += o.zapped, nolimit += o.nolimit;
        book += o.book, esc += o.esc, ctrlf += o.ctrlf, escsearch += o.escsearch, ctrlfsearch += o.ctrlfsearch;
        questions += o.questions, resumes += o.resumes, games += o.games;
        worst = std::max(worst, o.worst);
        worstover = std::max(worstover, o.worstover);
        worstsoft = std::max(worstsoft, o.worstsoft);
        worstoversoft = std::max(worstoversoft, o.worstoversoft);
        longestroot = std::max(longestroot, o.longestroot);
        sumtarget += o.sumtarget;
        searched += o.searched;
        longest = std::max(longest, o.longest);
        target = std::max(target, o.target);
        faults.insert(faults.end(), o.faults.begin(), o.faults.end());
    }
    std::string line() const {
        char b[768];
        std::snprintf(b, sizeof b,
                      "games %d, moves %d (book %d, aborted %d, stopped by Ctrl-F %d, hard limit reached %d, "
                      "no hard limit %d); longest move %.2f s, longest root move %.2f s; elapsed/hard limit at "
                      "most %.3f (%+lld ms); without a hard limit elapsed/target at most %.3f (%+lld ms); "
                      "elapsed/target mean %.2f, at most %.2f; keys: ESC %d (%d in the search), Ctrl-F %d (%d in "
                      "the search); ABORT questions %d; auto-play resumed %d; faults %zu",
                      games, moves, book, aborted, stopped, zapped, nolimit, longest / 1000.0, longestroot / 1000.0,
                      worst, static_cast<long long>(worstover), worstsoft,
                      static_cast<long long>(nolimit ? worstoversoft : 0),
                      searched ? sumtarget / searched : 0.0, target, esc, escsearch, ctrlf, ctrlfsearch, questions,
                      resumes, faults.size());
        return b;
    }
};

struct Finished {};

int64_t tickms(int32_t t) { return (static_cast<int64_t>(t) * 10000 + 181) / 182; }

class Referee final : public pc::Backend {
public:
    Referee(const Play& s, Figures& f) : set(s), fig(f), rng(s.seed), counted(kx::nodecount) {
        pc::setbackend(this);
        deadline = nowms() + s.runms;
        nextkey = s.keyevery > 0 ? nowms() + draw() : -1;
    }
    ~Referee() override {
        if (pc::backend() == this) pc::setbackend(nullptr);
    }

    void present() override {}
    int64_t nowms() override {
        if (kx::nodecount < counted) counted = kx::nodecount;
        const int64_t searched = (kx::nodecount - counted) / kNodesPerMs;
        counted += searched * kNodesPerMs;
        gameclock += searched;
        return gameclock;
    }
    void tone(int) override {}
    void mousestate(int& b, int& x, int& y) override { b = x = y = 0; }
    bool haspointer() override { return false; }
    bool hasgraphics() override { return true; }
    void shutdown() override {}

    void pump(int timeoutms) override {
        int64_t t = nowms();
        if (timeoutms > 0) {
            // The wait lasts its time, or until the next key is due.
            int64_t until = t + timeoutms;
            if (nextkey >= 0 && nextkey < until) until = std::max(t, nextkey);
            gameclock += until - t;
            t = nowms();
        }
        if (t > deadline) {
            fault("the run took longer than " + std::to_string(set.runms / 1000) + " s of the game's clock");
            throw Finished{};
        }
        if (kx::timermoves != seentimer) endofmove(t);
        const bool search = timeoutms == 0;
        if (search) rootmove(t);
        if (kx::cmdkey == 0) between();

        // One key a pump: a random one when it is due, else what the player
        // would answer.
        if (nextkey >= 0 && t >= nextkey) {
            const bool esc = rng() % 5 < 2;
            pc::pushkey(esc ? kEsc : kCtrlF);
            (esc ? fig.esc : fig.ctrlf)++;
            if (search && !mv.key) {
                mv.key = esc ? kEsc : kCtrlF;
                mv.keyms = t;
            }
            nextkey = t + draw();
        } else if (kx::cmdkey == 0 && !kx::automode && !over() && pc::keyswaiting() == 0) {
            pc::pushext(kF3);
            ++fig.resumes;
        } else if (kx::cmdkey == kEsc && pc::textrow(19).find("ABORT") != std::string::npos) {
            // Not while the question still empties the keyboard, and again
            // only if an answer got lost.
            if (question < 0) {
                question = t;
                if (kx::automode) fault("auto-play goes on at the ABORT question");
            }
            if (t - std::max(question, answered) >= 150 && pc::keyswaiting() == 0) {
                pc::pushkey(rng() % 2 ? 'n' : kEsc);
                if (answered < question) ++fig.questions;
                answered = t;
            }
        }
        if (kx::cmdkey != kEsc) question = answered = -1;
    }

private:
    struct Move {
        bool active = false;
        int64_t start = 0, last = 0, gap = 0;
        int32_t target = 0;
        uint8_t key = 0;
        int64_t keyms = 0;
    };

    int64_t draw() {
        std::exponential_distribution<double> d(1.0 / (set.keyevery * 1000));
        return static_cast<int64_t>(d(rng)) + 1;
    }
    bool over() const { return kx::nwhite + kx::nblack >= kx::nempty || kx::npass > 1; }
    void fault(const std::string& what) {
        if (fig.faults.size() < 20) fig.faults.push_back(what);
        else if (fig.faults.size() == 20) fig.faults.push_back("...");
    }

    // A root move has just been searched.
    void rootmove(int64_t t) {
        if (!mv.active) {
            mv = Move{};
            mv.active = true;
            mv.start = mv.last = tickms(kx::starttime);
        }
        mv.gap = std::max(mv.gap, t - mv.last);
        mv.last = t;
        mv.target = std::max(mv.target, kx::targetticks);
    }

    // The search (or the book) is over: its time against its limit.
    void endofmove(int64_t t) {
        seentimer = kx::timermoves;
        ++fig.moves;
        if (!mv.active) {
            // No root move took long enough to read the keyboard: a book
            // move or a search over in a moment.
            mv = Move{};
            mv.start = mv.last = tickms(kx::starttime);
            mv.target = kx::targetticks;
        }
        const int64_t elapsed = t - mv.start;
        int64_t limit = tickms(kx::zapticks);
        if (kx::zapticks == 0) {
            // A target that rounds down to 0 seconds has no hard limit: the
            // soft target stops the root between root moves.
            limit = tickms(mv.target);
            ++fig.nolimit;
        }
        if (kx::zapmove) ++fig.zapped;
        if (kx::bookmove) ++fig.book;
        if (kx::aborted == 1) ++fig.aborted;
        if (kx::aborted == 2 && mv.key == kCtrlF) ++fig.stopped;
        const int64_t over = elapsed - limit;
        const double ratio = static_cast<double>(elapsed) / std::max<int64_t>(limit, 1);
        if (kx::zapticks != 0) {
            fig.worstover = std::max(fig.worstover, over);
            fig.worst = std::max(fig.worst, ratio);
        } else {
            fig.worstoversoft = std::max(fig.worstoversoft, over);
            fig.worstsoft = std::max(fig.worstsoft, ratio);
        }
        fig.longest = std::max(fig.longest, elapsed);
        fig.longestroot = std::max(fig.longestroot, mv.gap);
        if (mv.target > 0 && !kx::bookmove && kx::aborted != 1) {
            const double r = static_cast<double>(elapsed) / tickms(mv.target);
            fig.target = std::max(fig.target, r);
            fig.sumtarget += r;
            ++fig.searched;
        }
        if (over > mv.gap + kSlackMs) {
            fault("move " + std::to_string(fig.moves) + " took " + std::to_string(elapsed) + " ms, limit " +
                  std::to_string(limit) + " ms, longest root move " + std::to_string(mv.gap) + " ms");
        }
        if (mv.key == kEsc) {
            ++fig.escsearch;
            if (kx::aborted != 1) fault("ESC read by the search did not abort the move");
        }
        if (mv.key == kCtrlF) {
            ++fig.ctrlfsearch;
            if (kx::aborted != 2 && set.iterate) fault("Ctrl-F read by the search did not stop it");
        }
        if (mv.key && kx::aborted != 0 && t - mv.keyms > kSlackMs)
            fault("the move ended " + std::to_string(t - mv.keyms) + " ms after the key");
        mv = Move{};
    }

    // The game loop is between commands: check the whole game.
    void between() {
        const char* what = consistent();
        if (what) {
            fault(std::string(what) + " after " + std::to_string(fig.moves) + " computer moves");
            throw Finished{};
        }
        if (kx::timermoves != looptimer && checked) {
            // The computer's move since the last look.
            if (kx::aborted == 1) {
                if (kx::ngame != loopngame) fault("an aborted move changed the record");
                if (kx::ccolor != loopcolour) fault("an aborted move changed the side to move");
                if (kx::automode) fault("auto-play goes on after an aborted move");
                if (pc::textrow(5).find("Move Aborted!") == std::string::npos) fault("no \"Move Aborted!\"");
            } else if (kx::ngame != loopngame + 1) {
                fault("the computer's move added " + std::to_string(kx::ngame - loopngame) + " entries");
            } else if ((kx::mgame[kx::ngame] >> 10) != loopcolour) {
                fault("the computer moved for the wrong side");
            }
        }
        if (over() || (set.moves && fig.moves >= set.moves)) throw Finished{};
        checked = true;
        looptimer = kx::timermoves;
        loopngame = kx::ngame;
        loopcolour = kx::ccolor;
    }

    // The board, the side to move and the counts against a replay of the
    // record; nullptr when all agree.
    const char* consistent() {
        const int n = kx::boardx;
        ref::Pos p = ref::start(n, kx::cornmode);
        int side = 2;
        for (int k = 1; k <= kx::ngame; ++k) {
            const int e = kx::mgame[k], c = e >> 10, x = e & 31, y = (e >> 5) & 31;
            if (c != side) return "a record entry by the wrong side";
            if (x == 0 && y == 0) {
                if (ref::nmoves(p, c) > 0) return "a pass with a legal move";
            } else if (!ref::play(p, x, y, c)) {
                return "an illegal move in the record";
            }
            side = 3 - side;
        }
        for (int y = 1; y <= n; ++y)
            for (int x = 1; x <= n; ++x) {
                const int want = p.at(x, y) == ref::kGone ? -4 : p.at(x, y);
                if (kx::board[y * kx::bmult + x] != want) return "the board differs from the replayed record";
            }
        if (kx::ccolor != side) return "the wrong side to move";
        if (kx::nwhite != ref::count(p, ref::kWhite) || kx::nblack != ref::count(p, ref::kBlack))
            return "wrong piece counts";
        // And as the panel shows them.
        if (panelcount(13, "# White:") != kx::nwhite || panelcount(15, "# Black:") != kx::nblack)
            return "the panel shows other counts";
        return nullptr;
    }

    static int panelcount(int row, const std::string& label) {
        const std::string text = pc::textrow(row).substr(59);
        if (text.compare(0, label.size(), label) != 0) return -1;
        return std::atoi(text.c_str() + label.size());
    }

    Play set;
    Figures& fig;
    std::mt19937 rng;
    // The game's clock: on from game to game, as the platform's never goes back.
    static inline int64_t gameclock = 0;
    int64_t counted;   // nodecount the clock has taken in
    int64_t nextkey, deadline;
    int16_t seentimer = 0, looptimer = 0, loopngame = 0, loopcolour = 2;
    int64_t question = -1, answered = -1;
    bool checked = false;
    Move mv;
};

Figures playgame(const Play& s) {
    Figures fig;
    fig.games = 1;
    Referee referee(s, fig);
    kx::xgamode = -1;
    kx::mouseflag = 0;
    kx::boardx = kx::boardy = static_cast<int16_t>(s.size);
    kx::bmult = static_cast<int16_t>(s.size + 2);
    kx::cornmode = 0;
    kx::initsprites(0);
    kx::clrvdu();
    kx::timepermove = s.seconds;
    kx::iterate = s.iterate ? 1 : 0;
    kx::timemode = s.average ? 1 : 0;
    kx::bookflag = s.book ? 1 : 0;
    kx::iqcutoff = static_cast<int16_t>(s.iq);
    kx::soundflag = 0;
    kx::cmdkey = 255;   // 0 only once the game loop has counted the pieces
    pc::flushkeys();
    pc::pushext(kF3);
    try {
        kx::game();
        fig.faults.push_back("the game loop returned (cmdkey " + std::to_string(kx::cmdkey) + ")");
    } catch (const Finished&) {
    }
    return fig;
}

void expectclean(const Figures& fig) {
    std::printf("%s\n", fig.line().c_str());
    for (const auto& f : fig.faults) ADD_FAILURE() << f;
}

TEST(TimedPlay, MovesKeepTheHardLimitWhateverTheKeys) {
    // Iterating at one second a move with keys pressed now and then, and a
    // single search too deep for its time, which only the hard limit stops.
    const Play cases[] = {
        {8, 1, true, true, false, 50, 8, 1.5, 11, 60000},
        {10, 1, false, false, false, 145, 2, 0, 12, 30000},
        // Behind time after the first move, the second one's target is
        // under a second.
        {10, 1, false, true, false, 145, 2, 0, 13, 30000},
    };
    Figures all;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + "x" + std::to_string(c.size) + (c.iterate ? " iterating" : " single") +
                     (c.average ? ", average" : ""));
        const Figures f = playgame(c);
        std::printf("%dx%d, %d s, %s%s: %s\n", c.size, c.size, c.seconds, c.iterate ? "iterating" : "single search",
                    c.average ? ", average" : "", f.line().c_str());
        for (const auto& m : f.faults) ADD_FAILURE() << m;
        EXPECT_GE(f.moves, c.moves);
        if (!c.iterate) {
            EXPECT_GE(f.zapped, 1) << "the hard limit never stopped the single search";
        }
        all.add(f);
    }
    EXPECT_GT(all.esc + all.ctrlf, 0) << "no key was pressed";
}

TEST(TimedPlay, ATargetUnderASecondKeepsAHardLimit) {
    struct Case { int16_t moves; int32_t used; int32_t tt, ticks, zap; } cases[] = {
        {1, 2, 0, 12, 32},   // 1 s saved too few: 7 tenths
        {2, 2, 0, 16, 41},   // on time: 9 tenths
        {2, 1, 1, 20, 46},   // ahead: 11 tenths, a whole second again
        {0, 0, 1, 18, 46},   // the first move
    };
    for (const Case& c : cases) {
        kx::timepermove = 1;
        kx::timemode = 1;
        kx::timermoves = c.moves;
        kx::totaltime = c.used;
        kx::movetargets();
        EXPECT_EQ(kx::targettime, c.tt) << c.moves << "/" << c.used;
        EXPECT_EQ(kx::targetticks, c.ticks) << c.moves << "/" << c.used;
        EXPECT_EQ(kx::zapticks, c.zap) << c.moves << "/" << c.used;
    }
    kx::timepermove = 0;
    kx::movetargets();
    EXPECT_EQ(kx::zapticks, 0) << "no clock, no limit";
}

// Whole games, by hand:
//   KX_TIMED_GAMES=2 KX_TIMED_SIZES=8,12 KX_TIMED_SECONDS=1,2
//     build/kestrix_tests --gtest_also_run_disabled_tests --gtest_filter='TimedPlay.DISABLED_*'
std::vector<int> envlist(const char* name, std::vector<int> fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    std::vector<int> out;
    for (const char* p = v; *p;) {
        char* end;
        out.push_back(static_cast<int>(std::strtol(p, &end, 10)));
        p = *end ? end + 1 : end;
    }
    return out;
}

TEST(TimedPlay, DISABLED_WholeGames) {
    const int games = envlist("KX_TIMED_GAMES", {1})[0];
    const double every = envlist("KX_TIMED_KEYEVERY", {3})[0];
    Figures all;
    uint32_t seed = envlist("KX_TIMED_SEED", {1})[0];
    for (int size : envlist("KX_TIMED_SIZES", {8, 12}))
        for (int secs : envlist("KX_TIMED_SECONDS", {1, 2})) {
            Figures those;
            for (int g = 0; g < games; ++g) {
                const Play s{size, secs, true, true, true, 50, 0, every, seed++, 3600000};
                those.add(playgame(s));
            }
            std::printf("%dx%d at %d s: %s\n", size, size, secs, those.line().c_str());
            std::fflush(stdout);
            all.add(those);
        }
    std::printf("all: ");
    expectclean(all);
}

}  // namespace
