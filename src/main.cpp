// kestrix: the command line, the choice of backend, then the game.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/bench.h"
#include "game/gtp.h"
#include "game/start.h"
#include "platform/home.h"
#include "platform/pc.h"
#include "platform/quiet.h"
#include "platform/terminal.h"
#include "platform/window.h"
#include "platform/windowicon.h"
#include "ui/icon.h"

namespace {

// Printed whole to stdout for --help. The exit codes promised at its end are kept by hand in main:
// a bad command line or no usable screen gives 2, through fail or a plain return, so a change to
// either needs the other.
const char usage[] =
    "Usage: kestrix [--window | --terminal] [--home]\n"
    "       kestrix --bench [--iq N] [--set NAME=0|1] [--plain] [FILE ...]\n"
    "       kestrix --gtp\n"
    "       kestrix --help | --version\n"
    "\n"
    "Plays Reversi against the computer, on boards from 4 x 4 to 19 x 19.\n"
    "\n"
    "  --window        play in a window (the default when a display is reachable)\n"
    "  --terminal      play in this terminal, in text mode (the default otherwise)\n"
    "  --home          play in KESTRIX's own folder, $XDG_DATA_HOME/kestrix\n"
    "                  (~/.local/share/kestrix when that is not set), made if\n"
    "                  missing; the menu entries start the game this way\n"
    "  --bench         search fixed positions (or the saved games FILE ...) with\n"
    "                  randomness off, print each node count and the total\n"
    "    --iq N        the strength to search at, 0 to 10000 (default 50)\n"
    "    --set NAME=0|1  a search switch off or on for the run: killerflag,\n"
    "                  trimflag, shortflag, mobflag, fastend, oddbits, oddbits2,\n"
    "                  losemode\n"
    "    --plain       search on the plain board only: the straightforward\n"
    "                  engine, the same trees, to measure the faster boards by\n"
    "  --gtp           speak the Go Text Protocol (Othello) on standard input\n"
    "                  and output, for a GTP front end\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and the licence and exit\n"
    "\n"
    "Files: a game is saved to and loaded from the name typed at the prompt,\n"
    "relative to the current folder (with --home, KESTRIX's own folder). Printer\n"
    "output goes to lpr when it is installed, otherwise it is appended to\n"
    "kestrix-printer.txt in that same folder. Nothing else is written.\n"
    "\n"
    "Exit status: 0 when the game or command ended normally (--gtp answers\n"
    "input it cannot read with ? and goes on); 1 when --bench refused a position\n"
    "or the connection to the display was lost; 2 for a bad command line, or\n"
    "when neither a window nor a terminal could be had.\n";

// Printed when --help or -h stands anywhere after --bench. It repeats the bench options of the
// main help, so a new switch has to be added to both texts.
const char benchusage[] =
    "Usage: kestrix --bench [--iq N] [--set NAME=0|1] [--plain] [FILE ...]\n"
    "\n"
    "Searches each position once with randomness and the book off and prints\n"
    "its node count, then a line with the total: a fingerprint of the search.\n"
    "Without FILE, a built-in set of positions on several sizes and shapes.\n"
    "\n"
    "  --iq N          the strength to search at, 0 to 10000 (default 50)\n"
    "  --set NAME=0|1  a search switch off or on: killerflag, trimflag,\n"
    "                  shortflag, mobflag, fastend, oddbits, oddbits2, losemode\n"
    "  --plain         search on the plain board only: the straightforward\n"
    "                  engine, the same trees, to measure the faster boards by\n"
    "  FILE ...        saved games: the position at the end of each is searched\n";

// KESTRIX_VERSION is joined to its neighbours as adjacent literals, so it must be defined as a
// string literal.
const char version[] =
    "kestrix " KESTRIX_VERSION "\n"
    "Copyright (C) 2026 the KESTRIX developers. MIT License.\n"
    "The built-in Terminus Font is under the SIL Open Font License 1.1.\n";

// Returns 2 so that main can report and leave in one statement. Callers that add the "Try" hint
// ignore the result and return 2 themselves.
int fail(const std::string& what) {
    std::fprintf(stderr, "kestrix: %s\n", what.c_str());
    return 2;
}

// any has two uses in main: no choice was made, so a window may fall back to the terminal, and,
// for a single argument, neither option matched.
enum class Want { any, window, terminal };

}  // namespace

// Arguments are taken from left to right, and the first one that ends the program wins: "--window
// --help" prints the help and returns 0, while "--bogus --help" stops at the unknown option with
// 2. Only when all of them pass is a backend opened and the game started.
int main(int argc, char** argv) {
    Want want = Want::any;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(a, "--version") == 0 || std::strcmp(a, "-V") == 0) {
            std::fputs(version, stdout);
            return 0;
        }
        if (std::strcmp(a, "--bench") == 0) {
            // Looked for before the search is set up, so "--bench --iq 5 --help" prints the help
            // and searches nothing.
            for (int j = i + 1; j < argc; ++j)
                if (std::strcmp(argv[j], "--help") == 0 || std::strcmp(argv[j], "-h") == 0) {
                    std::fputs(benchusage, stdout);
                    return 0;
                }
            pc::usequiet();
            // All that follows --bench belongs to benchmain, without a program name in front: for
            // "kestrix --bench --iq 50", argc is 4 and i is 1, so it gets 2 arguments starting at
            // "--iq".
            int status = kx::benchmain(argc - i - 1, argv + i + 1);
            pc::backend()->shutdown();
            return status;
        }
        if (std::strcmp(a, "--gtp") == 0) {
            // Only what follows is refused: "--home --gtp" enters the folder and then runs, but
            // "--gtp --help" ends with 2.
            if (i + 1 < argc) {
                fail(std::string("--gtp takes no arguments: '") + argv[i + 1] + "'");
                std::fputs("Try 'kestrix --help'.\n", stderr);
                return 2;
            }
            pc::usequiet();
            int status = kx::gtpmain();
            pc::backend()->shutdown();
            return status;
        }
        if (std::strcmp(a, "--home") == 0) {
            std::string why;
            // Takes effect at once, not after parsing, so in "--home --bench FILE" a relative FILE
            // is looked up in the new folder.
            if (!pc::enterhome(why)) return fail(why);
            continue;
        }
        Want w = Want::any;
        if (std::strcmp(a, "--window") == 0) w = Want::window;
        else if (std::strcmp(a, "--terminal") == 0) w = Want::terminal;
        // Still any: neither name matched. A plain word or an empty argument ends up here too.
        if (w == Want::any) {
            fail(std::string("unknown option '") + a + "'");
            std::fputs("Try 'kestrix --help'.\n", stderr);
            return 2;
        }
        // Naming the same choice twice is accepted; only a mix of the two is refused.
        if (want != Want::any && want != w) {
            fail("choose one of --window and --terminal");
            std::fputs("Try 'kestrix --help'.\n", stderr);
            return 2;
        }
        want = w;
    }

    pc::Backend* backend = nullptr;
    std::string whywindow, whyterminal;
    // An explicit --window is tried even when no display is named, and its failure is final.
    // Without a choice, a failure only leaves its reason in whywindow and the terminal is tried
    // next.
    if (want == Want::window || (want == Want::any && pc::displaynamed())) {
        pc::setwindowicon(kx::drawicon(64), 64);
        backend = pc::openwindow(whywindow);
        if (!backend && want == Want::window) return fail("cannot open a window: " + whywindow);
    }
    if (!backend) {
        backend = pc::openterminal(whyterminal);
        if (!backend) {
            // whywindow tells the cases apart: empty when no window was tried, filled when one was
            // tried and failed. With --terminal the terminal's reason stands alone.
            if (want == Want::any && whywindow.empty() && !pc::displaynamed())
                return fail(whyterminal + " (and no display is set for a window)");
            if (want == Want::any && !whywindow.empty())
                return fail(whyterminal + " (and no window: " + whywindow + ")");
            return fail(whyterminal);
        }
    }
    pc::setbackend(backend);
    // Good for one Ctrl-C, as checkbreak clears the handler before calling it; breakexit does not
    // return, so one is enough.
    pc::onbreak(kx::breakexit);
    kx::main();
    pc::quit(0);
}
