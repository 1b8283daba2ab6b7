// Every wait of the program names its place before it polls: the page's
// on-screen keys follow it, so a wait that forgets shows the keys of the one
// before. The script runs dry at the wait under test; the place is read there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/loop.h"
#include "game/start.h"
#include "platform/place.h"
#include "session.h"
#include "ui/screens.h"

namespace {

using namespace kxtest;
using pc::Place;

// Script entries: plain codes below 256, extended keys as 256 + scan.
constexpr int ext(Scan s) { return 256 + s; }

class Places : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        // The platform's clock never runs back: start the script where an
        // earlier test left it, or the first wait idles out before it polls.
        h.advance(pc::nowms() - h.now());
    }
    // An event first, so the wait does not idle out before it polls.
    void script(const std::vector<int>& keys) {
        h.mouse(0, 0, 0);
        for (int k : keys) {
            if (k >= 256) h.ext(static_cast<uint8_t>(k - 256));
            else h.key(static_cast<uint8_t>(k));
        }
    }
    // The place as the wait left it, after a nonsense place was set first.
    void expectplace(Place want, const char* keys, int arg, const std::string& what) {
        EXPECT_EQ(static_cast<int>(pc::placenow()), static_cast<int>(want)) << what;
        EXPECT_EQ(std::string(pc::placekeys()), keys) << what;
        EXPECT_EQ(pc::placearg(), arg) << what;
    }
};

TEST_F(Places, EachWaitOfTheGameNamesItsPlace) {
    // A move in two-player mode first where the wait needs a record.
    const int f5 = ext(F5);
    struct Case {
        const char* what;
        std::vector<int> keys;
        Place place;
        const char* keys_taken;
        int arg;
    } cases[] = {
        {"the command keys", {}, Place::game, "", 0},
        {"back from the ABORT question", {27, 'n'}, Place::game, "", 0},
        {"back from the marked moves", {ext(F1), ' '}, Place::game, "", 0},
        {"ESC: the ABORT question", {27}, Place::yesno, "", 0},
        {"s: a file name", {'s'}, Place::name, "", 14},
        {"l: a file name", {'l'}, Place::name, "", 14},
        {"v: a file name", {'v'}, Place::name, "", 14},
        {"c: the comment", {'c'}, Place::text, "", 78},
        {"F1: the moves marked", {ext(F1)}, Place::shown, "", 0},
        {"/: the switch's key", {'/'}, Place::toggle, "baisdktrmf/2", 0},
        {"F10: a help page", {ext(F10)}, Place::space, "", 0},
        {"F7: the diagnostic page", {ext(F7)}, Place::space, "", 0},
        {"o: screen or printer", {f5, '8', '\r', 'o'}, Place::choice, "sp", 0},
        {"o: diagram or list", {f5, '8', '\r', 'o', 's'}, Place::choice, "dln", 0},
        {"o: the listing shown", {f5, '8', '\r', 'o', 's', 'd'}, Place::space, "", 0},
        {"r: a step of the replay", {f5, '8', '\r', 'r'}, Place::replay, "", 0},
    };
    for (const Case& c : cases) {
        pc::setplace(Place::start, "x", 99);
        script(c.keys);
        EXPECT_FALSE(play()) << c.what;
        expectplace(c.place, c.keys_taken, c.arg, c.what);
    }
}

TEST_F(Places, TheStartAndTitleScreensNameTheirs) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        void (*screen)();
        Place place;
    } cases[] = {
        {"the display-mode question", {}, [] { kx::frontscreen(1); }, Place::start},
        {"the title screen", {}, kx::titlescreen, Place::title},
        {"the help pages from the title", {ext(F10)}, kx::titlescreen, Place::space},
        {"the title after the help pages", {ext(F10), ' ', ' '}, kx::titlescreen, Place::title},
    };
    for (const Case& c : cases) {
        pc::setplace(Place::none);
        script(c.keys);
        EXPECT_THROW(c.screen(), pc::ScriptEnd) << c.what;
        expectplace(c.place, "", 0, c.what);
    }
}

TEST_F(Places, TheMenuNamesItsPlaceAndTheGameTakesItsBack) {
    screenmode(1);
    const int itemy = 5 * kx::chrsize + kx::chrsize / 2;   // Undo Move: nothing to undo
    h.mouse(2, 40, itemy);   // held: the menu stays open
    EXPECT_FALSE(play());
    expectplace(Place::menu, "", 0, "the menu held open");

    h.mouse(0, 40, itemy);
    EXPECT_FALSE(play());
    expectplace(Place::game, "", 0, "after the pick");
}

}  // namespace
