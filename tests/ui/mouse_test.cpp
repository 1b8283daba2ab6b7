// The mouse: pointer to square, the driver switch, padded menu labels, and
// the pop-up menu followed while the right button is held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "../support/realclock.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/text.h"

namespace {

void squareboard(int size) {
    kx::boardx = kx::boardy = static_cast<int16_t>(size);
    kx::bmult = static_cast<int16_t>(size + 2);
}

// Lets the backend deliver what the script holds up to now.
void settle() {
    pc::waituntil(pc::nowms() + 200);
}

}  // namespace

TEST(Mouse, PointerToSquare) {
    struct Case {
        int mode, size, px, py, column, row;  // column 0: not on the board
    } cases[] = {
        {1, 8, 0, 0, 1, 1},        // left of and above the board still count as A1
        {1, 8, 7, 1, 1, 1},
        {1, 8, 55, 39, 1, 1},      // the last pixel of A1
        {1, 8, 56, 40, 2, 2},
        {1, 8, 391, 305, 8, 8},    // the last pixel of the board
        {1, 8, 392, 100, 0, 0},    // right of the last column
        {1, 8, 100, 306, 0, 0},    // below the last row
        {1, 8, 639, 349, 0, 0},
        {2, 19, 463, 343, 19, 19},
        {2, 19, 464, 343, 0, 0},
        {0, 8, 0, 177, 1, 8},      // CGA: 22-row squares
        {0, 8, 0, 178, 0, 0},
        {0, 10, 247, 101, 10, 10}, // CGA small
        {0, 10, 248, 101, 0, 0},
    };
    for (const Case& c : cases) {
        kx::xgamode = static_cast<int16_t>(c.mode);
        squareboard(c.size);
        kx::initsprites(0);
        const int want = c.column ? c.row * kx::bmult + c.column : 0;
        EXPECT_EQ(kx::mouse2sqr(c.px, c.py), want) << c.mode << " " << c.size << " (" << c.px << "," << c.py << ")";
    }
}

TEST(Mouse, GetmouseCallsNoServiceWhileSwitchedOff) {
    pc::Headless h;
    kx::xgamode = 1;
    kx::clrvdu();
    kx::smouse(0);
    h.mouse(1, 100, 120);
    settle();
    struct Case {
        int flag, result, x;
    } cases[] = {{0, 0, -7}, {1, 1, 100}, {0, 0, 100}};
    kx::mousex = -7;
    for (const Case& c : cases) {
        kx::mouseflag = static_cast<int16_t>(c.flag);
        kx::mbutton = 9;
        EXPECT_EQ(kx::getmouse(), c.result) << c.flag;
        EXPECT_EQ(kx::mbutton, c.result);
        EXPECT_EQ(kx::mousex, c.x);
    }
}

TEST(Mouse, PrintbitPrintsExactlyNCharacters) {
    pc::Headless h;
    kx::xgamode = -1;
    kx::clrvdu();
    struct Case {
        const char* s;
        char stop;
        int n;
        const char* shown;
    } cases[] = {
        {" Load Game     (l)[l]", '[', 19, " Load Game     (l) "},
        {"*", '*', 5, "     "},
        {"ab[c]d", '[', 2, "ab"},
        {"abc[", '[', 3, "abc"},
        {"abc", '[', 6, "abc   "},  // no stop character: padded all the same
    };
    for (const Case& c : cases) {
        kx::gotoxy(1, 1);
        kx::prints(std::string(40, '#').c_str());
        kx::gotoxy(1, 1);
        kx::printbit(c.s, c.stop, c.n);
        EXPECT_EQ(pc::textrow(0).substr(0, c.n + 1), std::string(c.shown) + "#") << c.s;
        int x, y;
        kx::getxy(x, y);
        EXPECT_EQ(x, c.n + 1);
    }
}

TEST(Mouse, MenuprintDrawsLabelsAndFrame) {
    pc::Headless h;
    kx::xgamode = 1;
    kx::clrvdu();
    kx::menuprint(20, 10, kx::gamemenu);
    const char* labels[10] = {" Help Screen (F10) ", " Pass/Show..  (F1) ", " Computer Go  (F2) ",
                              " Auto Play    (F3) ", " Undo Move     (u) ", " Replay Game   (r) ",
                              " Output Game   (o) ", " Save Game     (s) ", " Load Game     (l) ",
                              " Q U I T     (ESC) "};
    EXPECT_EQ(pc::textrow(0).substr(1, 20), std::string(20, ' '));
    for (int j = 0; j < 10; j++) EXPECT_EQ(pc::textrow(j + 1).substr(1, 20), std::string(" ") + labels[j]) << j;
    EXPECT_EQ(pc::textrow(11).substr(1, 20), std::string(20, ' '));
    EXPECT_EQ(pc::textat(0, 5), 0);   // the frame column is not text
    EXPECT_EQ(pc::textat(21, 5), 0);

    // Yellow 2-pixel frame lines: plane 0 clear, planes 1 to 3 set.
    auto byte = [](int p, int bx, int y) { return pc::planes[p][y * 80 + bx]; };
    for (int p = 1; p < 4; p++) {
        for (int bx = 0; bx <= 21; bx++) {
            EXPECT_EQ(byte(p, bx, 0), 0xFF) << bx;
            EXPECT_EQ(byte(p, bx, 168), 0xFF) << bx;
        }
        EXPECT_EQ(byte(p, 22, 0), 0);
        for (int y = 1; y < 168; y++) {
            EXPECT_EQ(byte(p, 0, y), 0xC0) << y;
            EXPECT_EQ(byte(p, 21, y), 0x03) << y;
        }
        EXPECT_EQ(byte(p, 0, 169), 0);
    }
    for (int bx = 0; bx <= 21; bx++) EXPECT_EQ(byte(0, bx, 0), 0);
    EXPECT_EQ(pc::mapmask, 0x0F);
    EXPECT_EQ(pc::setreset, 0);
    EXPECT_EQ(pc::enablesr, 0);
}

TEST(Mouse, MenuprintStopsAtAnUnclosedItem) {
    pc::Headless h;
    kx::xgamode = 1;
    kx::clrvdu();
    kx::menuprint(10, 3, " One[a] Two[b");
    EXPECT_EQ(pc::textrow(1).substr(1, 10), "  One     ");
    EXPECT_EQ(pc::textrow(2).substr(1, 10), "  Two     ");
    EXPECT_EQ(pc::textat(1, 3), 0);  // no third item
    EXPECT_EQ(pc::textat(1, 4), 0);  // no bottom line
    for (int p = 0; p < 4; p++) EXPECT_EQ(pc::planes[p][0], 0);  // no frame
}

TEST(Mouse, MenuFollowsThePointerWhileTheRightButtonIsHeld) {
    struct Step {
        int x, y;
    };
    struct Case {
        std::vector<Step> held;  // pointer positions with the right button alone
        int released;            // buttons at the end: 0 let go, 3 both
        int result, key, marker;  // marker: text row (1-based) of the "*" left, 0 none
    } cases[] = {
        {{{40, 3 * 14 + 5}, {40, 5 * 14 + 5}}, 0, 5, 'u', 6},   // item 3 then 5: marker row 4 -> 6
        {{{40, 47}, {40, 10 * 14 + 2}}, 0, 10, 'q', 11},        // released over QUIT
        {{{40, 152}}, 0, 10, 'q', 11},                          // the last row still in the menu
        {{{40, 153}}, 0, 0, 0, 0},                              // just below it
        {{{40, 47}, {161, 47}}, 0, 0, 0, 0},                    // right of 8 x width: marker cleared
        {{{160, 47}}, 0, 3, 'g', 4},                            // on the right edge
        {{{40, 5}}, 0, 0, 0, 0},                                // over the top line
        {{{40, 75}}, 3, 5, 'u', 6},                             // the other button pressed too
        {{{40, 75}, {40, 19}}, 0, 1, 'D', 2},
    };
    // One machine for all the cases: its clock runs on from case to case.
    pc::Headless h;
    for (const Case& c : cases) {
        kx::xgamode = 1;
        kx::clrvdu();
        kx::smouse(0);
        kx::mouseflag = 1;
        kx::inkey = 0;
        // The button is already down when the game loop opens the menu; the
        // pointer then moves every 30 ms.
        int64_t t = pc::nowms() + 10;
        for (const Step& s : c.held) {
            h.mouse(2, s.x, s.y, t);
            t += 30;
        }
        h.mouse(c.released, c.held.back().x, c.held.back().y, t);
        pc::waituntil(pc::nowms() + 15);
        ASSERT_EQ(kx::getmouse(), 2);
        kx::gotoxy(33, 17);
        const int sel = kx::mousemenu(20, 10, kx::gamemenu);
        EXPECT_EQ(sel, c.result) << c.held.back().x << "," << c.held.back().y;
        EXPECT_EQ(kx::inkey, c.key) << c.held.back().x << "," << c.held.back().y;
        for (int row = 2; row <= 11; row++) {
            const uint8_t want = row == c.marker ? '*' : ' ';
            EXPECT_EQ(pc::textat(1, row - 1), want) << "row " << row;
        }
        int x, y;
        kx::getxy(x, y);
        EXPECT_EQ(x, 33);
        EXPECT_EQ(y, 17);
        // The menu area is blanked for the caller to repaint.
        for (int p = 0; p < 4; p++)
            for (int row = 0; row <= 168; row++)
                for (int bx = 0; bx < 22; bx++) ASSERT_EQ(pc::planes[p][row * 80 + bx], 0) << p << " " << bx << "," << row;
    }
}

TEST(Mouse, BothButtonsDoNotOpenTheMenuChoice) {
    pc::Headless h;
    kx::xgamode = 1;
    kx::clrvdu();
    kx::smouse(0);
    h.mouse(3, 40, 75);
    settle();
    kx::inkey = 0;
    EXPECT_EQ(kx::mousemenu(20, 10, kx::gamemenu), 0);
    EXPECT_EQ(kx::inkey, 0);
}

// While the button is held the menu sleeps: every pump it makes asks the
// backend to wait.
TEST(Mouse, HeldMenuWaitsWithoutBurningTheProcessor) {
    kxtest::RealClock clock(800);  // the right button is let go after 0.8 s
    kx::xgamode = 1;
    kx::clrvdu();
    kx::mouseflag = 1;
    EXPECT_EQ(kx::mousemenu(20, 10, kx::gamemenu), 3);
    EXPECT_GT(clock.waits, 0);
    EXPECT_EQ(clock.busy, 0) << "of " << clock.waits << " pumps";
}
