// Ctrl-C ends the program from every screen and prompt, at once and the way
// Ctrl-C on the title screen does: plain text mode 3, status 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/start.h"
#include "platform/headless.h"
#include "platform/pc.h"

namespace {

constexpr int F1 = 256 + 0x3B, F7 = 256 + 0x41, F10 = 256 + 0x44;

// What was on the screen when Ctrl-C came, then the way out under test.
void showscreen() {
    std::string all;
    for (int r = 0; r < 25; ++r) all += pc::textrow(r) + "\n";
    std::fputs(all.c_str(), stderr);
    kx::breakexit();
}

void atend() {
    bool plain = pc::videomode == 3;
    for (int i = 0; i < 2000 && plain; ++i)
        plain = (pc::b800[i * 2] == ' ' || pc::b800[i * 2] == 0) && pc::b800[i * 2 + 1] == 0x07;
    std::fprintf(stderr, "ended in mode %d, %s\n", pc::videomode, plain ? "plain" : "not plain");
}

TEST(CtrlC, EndsTheProgramFromEveryScreenAndPrompt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* where;   // text on the screen when Ctrl-C comes
        std::vector<int> keys;
    } cases[] = {
        {"type t,c,e,v", {}},                                   // the mode question
        {"Hit SPACE to play", {'t'}},                           // the title screen
        {"Hit SPACE to play", {'v'}},                           // ... in VGA
        {"Reversi is traditionally", {'t', F10}},               // help, first page
        {"C O M M A N D", {'t', F10, ' '}},                     // help, second page
        {"F10 for HELP", {'t', ' '}},                           // the game
        {"Reversi is traditionally", {'t', ' ', F10}},          // help from the game
        {"Save:", {'t', ' ', 's', 'a'}},                        // file name
        {"Load:", {'t', ' ', 'l'}},
        {"Load:", {'t', ' ', 'v'}},
        {"Enter New Comment", {'t', ' ', 'c', 'x'}},
        {"ABORT", {'t', ' ', 27}},
        {"Screen or Printer", {'t', ' ', 'g', 'o'}},            // the listing's questions
        {"Diagram or List", {'t', ' ', 'g', 'o', 's'}},
        {"Hit SPACE", {'t', ' ', 'g', 'o', 's', 'l'}},          // ... and its end
        {"Legal =", {'t', ' ', F7}},                            // the F7 page
        {"F10 for HELP", {'t', ' ', '/'}},                      // the switch key's wait
        {"Try THESE", {'t', ' ', F1}},                          // the legal moves shown
        {"Hit SPACE/ESC", {'t', ' ', 'g', 'g', 'r'}},           // a shown replay
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                pc::Headless h;
                h.setidlelimit(5000);
                h.setgap(1000);   // each screen settled (sounds played) before the next key
                for (int k : c.keys) {
                    if (k >= 256) h.ext(static_cast<uint8_t>(k - 256));
                    else h.key(static_cast<uint8_t>(k));
                }
                h.key(3);
                std::atexit(atend);
                pc::onbreak(showscreen);
                kx::main();
                std::fputs("main returned\n", stderr);
                std::_Exit(9);
            },
            testing::ExitedWithCode(0), std::string(c.where) + ".*ended in mode 3, plain")
            << c.where << " after " << c.keys.size() << " keys";
    }
}

}  // namespace
