// kestrix: the command line, the choice of backend, then the game.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/bench.h"
#include "game/gtp.h"
#include "game/start.h"
#include "platform/pc.h"
#include "platform/quiet.h"
#include "platform/terminal.h"
#include "platform/window.h"

namespace {

// The board sizes named here match the limits that titlescreen puts on boardx.
const char usage[] =
    "Usage: kestrix [--window | --terminal]\n"
    "       kestrix --bench [arguments...]\n"
    "       kestrix --gtp\n"
    "       kestrix --help | --version\n"
    "\n"
    "Plays Reversi against the computer, on boards from 4 x 4 to 19 x 19.\n"
    "\n"
    "  --window     play in a window (the default when a display is reachable)\n"
    "  --terminal   play in this terminal, in text mode (the default otherwise)\n"
    "  --bench      search fixed positions and print the node count\n"
    "               (--bench [--iq N] [--set NAME=0|1 ...] [FILE ...]; NAME one of\n"
    "               killerflag trimflag shortflag mobflag fastend oddbits oddbits2\n"
    "               losemode)\n"
    "  --gtp        speak the Go Text Protocol on standard input and output\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

// Prints the message and returns 2, the exit status for a bad command line or a backend that won't
// open, so main can write "return fail(...)".
int fail(const std::string& what) {
    std::fprintf(stderr, "kestrix: %s\n", what.c_str());
    return 2;
}

// "any" means no choice was made: try a window if a display is named, then the terminal.
enum class Want { any, window, terminal };

}  // namespace

// Options are handled from left to right, and --help, --version, --bench and --gtp act as soon as
// they are met. "--window --help" therefore prints the help, while "--help --window" never looks
// at its second word.
int main(int argc, char** argv) {
    Want want = Want::any;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::puts("kestrix " KESTRIX_VERSION);
            return 0;
        }
        if (std::strcmp(a, "--bench") == 0) {
            pc::usequiet();
            // Everything after --bench goes to benchmain unread. For "kestrix --bench --iq 5",
            // argc is 4 and i is 1, so it gets 2 arguments, starting at "--iq".
            int status = kx::benchmain(argc - i - 1, argv + i + 1);
            pc::backend()->shutdown();
            return status;
        }
        if (std::strcmp(a, "--gtp") == 0) {
            // Only words after --gtp are refused; a --window or --terminal before it has no
            // effect.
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
        Want w = Want::any;
        if (std::strcmp(a, "--window") == 0) w = Want::window;
        else if (std::strcmp(a, "--terminal") == 0) w = Want::terminal;
        // w is still "any" when neither name matched, so the option is unknown.
        if (w == Want::any) {
            fail(std::string("unknown option '") + a + "'");
            std::fputs("Try 'kestrix --help'.\n", stderr);
            return 2;
        }
        // Repeating the same choice is accepted; only two different ones clash.
        if (want != Want::any && want != w) {
            fail("choose one of --window and --terminal");
            std::fputs("Try 'kestrix --help'.\n", stderr);
            return 2;
        }
        want = w;
    }

    pc::Backend* backend = nullptr;
    std::string whywindow, whyterminal;
    // With no option given, a failed window is not the end: the reason stays in whywindow and the
    // terminal is tried next. An explicit --window stops here instead.
    if (want == Want::window || (want == Want::any && pc::displaynamed())) {
        backend = pc::openwindow(whywindow);
        if (!backend && want == Want::window) return fail("cannot open a window: " + whywindow);
    }
    if (!backend) {
        backend = pc::openterminal(whyterminal);
        if (!backend) {
            // No display was named, so a window was never tried; the message says so. The next
            // case adds the reason a window was tried and failed.
            if (want == Want::any && whywindow.empty() && !pc::displaynamed())
                return fail(whyterminal + " (and no display is set for a window)");
            if (want == Want::any && !whywindow.empty())
                return fail(whyterminal + " (and no window: " + whywindow + ")");
            return fail(whyterminal);
        }
    }
    pc::setbackend(backend);
    kx::main();
    // Reached when the player leaves the title screen or presses Ctrl-C. quit shuts the backend
    // down and ends the process.
    pc::quit(0);
}
