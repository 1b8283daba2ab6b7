// Board drawing: sprite choice, square positions in every mode, board squares
// from the board array, the menu repaint, and the status column.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/loop.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace {

// A board of the given width with every square set to code, inside the ring.
void fillboard(int size, int code) {
    kx::boardx = kx::boardy = static_cast<int16_t>(size);
    kx::bmult = static_cast<int16_t>(size + 2);
    for (int16_t& sq : kx::board) sq = -4;
    for (int y = 1; y <= size; y++)
        for (int x = 1; x <= size; x++) kx::board[y * kx::bmult + x] = static_cast<int16_t>(code);
}

void startmode(int xgamode) {
    kx::xgamode = static_cast<int16_t>(xgamode);
    kx::clrvdu();
}

// Byte (bx, y) of the screen in plane p (CGA: the one plane).
uint8_t screenbyte(int p, int bx, int y) {
    if (kx::xgamode > 0) return pc::planes[p][y * 80 + bx];
    return pc::b800[(y / 2) * 80 + (y % 2) * 0x2000 + bx];
}

// Whether anything is drawn in the area of board square (x, y).
bool drawn(int x, int y) {
    const int planes = kx::xgamode > 0 ? 4 : 1;
    const int bx0 = kx::topx + (x - 1) * kx::charx, y0 = kx::topy + (y - 1) * kx::chary;
    for (int p = 0; p < planes; p++)
        for (int r = 0; r < kx::chary; r++)
            for (int c = 0; c < kx::charx; c++)
                if (screenbyte(p, bx0 + c, y0 + r)) return true;
    return false;
}

// Whether square (x, y) shows exactly sprite code of the current set.
bool shows(int x, int y, int code) {
    const int planes = kx::xgamode > 0 ? 4 : 1;
    const uint8_t* s = kx::sprites + code * kx::Ssize;
    const int bx0 = kx::topx + (x - 1) * kx::charx, y0 = kx::topy + (y - 1) * kx::chary;
    for (int p = 0; p < planes; p++)
        for (int r = 0; r < kx::chary; r++)
            for (int c = 0; c < kx::charx; c++)
                if (screenbyte(p, bx0 + c, y0 + r) != *s++) return false;
    return true;
}

}  // namespace

TEST(Draw, InitspritesPicksTheSetForModeAndWidth) {
    struct Case {
        int mode, width, flag, charx, chary, ssize;
        const uint8_t* base;
    } cases[] = {
        {1, 9, 0, 6, 38, 912, kx::disksprites},
        {2, 10, 0, 3, 18, 216, kx::disksprites + 4560},
        {-1, 8, 0, 6, 38, 912, kx::disksprites},
        {-1, 19, 0, 3, 18, 216, kx::disksprites + 4560},
        {0, 9, 0, 6, 22, 132, kx::disksprites + 5640},
        {0, 10, 0, 3, 10, 30, kx::disksprites + 6300},
        {1, 4, 1, 3, 18, 216, kx::minisprites},
        {2, 19, 1, 3, 18, 216, kx::minisprites},
        {0, 8, 1, 3, 10, 30, kx::minisprites + 864},
        {-1, 8, 1, 3, 18, 216, kx::minisprites},
    };
    for (const Case& c : cases) {
        kx::xgamode = static_cast<int16_t>(c.mode);
        kx::boardx = static_cast<int16_t>(c.width);
        kx::initsprites(c.flag);
        EXPECT_EQ(kx::charx, c.charx) << c.mode << " " << c.width << " " << c.flag;
        EXPECT_EQ(kx::chary, c.chary) << c.mode << " " << c.width << " " << c.flag;
        EXPECT_EQ(kx::Ssize, c.ssize) << c.mode << " " << c.width << " " << c.flag;
        EXPECT_EQ(kx::sprites, c.base) << c.mode << " " << c.width << " " << c.flag;
    }
}

TEST(Draw, PutatCopiesTheSpriteToItsSquareInEveryGraphicsMode) {
    pc::Headless h;
    struct Case {
        int mode, width, x, y, code;
    } cases[] = {
        {1, 8, 2, 3, 2},     // large EGA/VGA
        {2, 12, 12, 11, 1},  // small EGA/VGA
        {1, 19, 19, 19, 4},  // the bottom right corner of the largest board
        {0, 8, 8, 8, 4},     // large CGA, the last square: rows in both banks
        {0, 19, 19, 4, 2},   // small CGA
        {0, 9, 1, 2, 2},     // large CGA, left edge
    };
    for (const Case& c : cases) {
        startmode(c.mode);
        kx::boardx = static_cast<int16_t>(c.width);
        kx::initsprites(0);
        kx::putat(c.x, c.y, c.code);
        EXPECT_TRUE(shows(c.x, c.y, c.code)) << c.mode << " " << c.width << " " << c.x << "," << c.y;
        // Nothing spills into the neighbours.
        if (c.x > 1) {
            EXPECT_FALSE(drawn(c.x - 1, c.y));
        }
        if (c.y > 1) {
            EXPECT_FALSE(drawn(c.x, c.y - 1));
        }
        EXPECT_FALSE(drawn(c.x + 1, c.y));
        EXPECT_FALSE(drawn(c.x, c.y + 1));
    }
}

TEST(Draw, BputatTakesTheSquareFromTheBoard) {
    pc::Headless h;
    startmode(1);
    fillboard(8, 0);
    kx::board[3 * 10 + 3] = 1;
    kx::board[3 * 10 + 4] = 2;
    kx::board[3 * 10 + 5] = -4;
    kx::initsprites(0);
    struct Case {
        int x, y, code, sprite;
    } cases[] = {
        {2, 3, -1, 0}, {3, 3, -1, 1}, {4, 3, -1, 2}, {5, 3, -1, 3},  // a removed square is sprite 3
        {3, 9, -1, 3},                                               // the ring shows as removed too
        {3, 3, 4, 4},   {6, 6, 2, 2},                                // any other code as it stands
    };
    for (const Case& c : cases) {
        kx::bputat(c.x, c.y, c.code);
        EXPECT_TRUE(shows(c.x, c.y, c.sprite)) << c.x << "," << c.y << " " << c.code;
    }
}

TEST(Draw, ShutwindowRepaintsTheSquaresUnderTheMenu) {
    pc::Headless h;
    // A menu of 20 x 12 text cells at the top left.
    struct Case {
        int mode, width, cols, rows;
    } cases[] = {
        {1, 4, 4, 5},    // large squares: four columns, and row 5 is the ring below the board
        {1, 10, 7, 10},  // small squares
        {0, 4, 4, 5},    // CGA large
        {0, 19, 7, 10},  // CGA small
    };
    for (const Case& c : cases) {
        startmode(c.mode);
        fillboard(c.width, 1);
        kx::initsprites(0);
        kx::shutwindow(20, 12);
        for (int y = 1; y <= c.rows + 1; y++)
            for (int x = 1; x <= c.cols + 1; x++) {
                const bool inside = x <= c.cols && y <= c.rows;
                EXPECT_EQ(drawn(x, y), inside) << c.mode << " " << c.width << " " << x << "," << y;
                if (inside) {
                    const bool ring = x > c.width || y > c.width;
                    EXPECT_TRUE(shows(x, y, ring ? 3 : 1)) << c.mode << " " << c.width << " " << x << "," << y;
                }
            }
    }
}

TEST(Draw, DrawboardDrawsEverySquareAndNothingElse) {
    pc::Headless h;
    startmode(-1);
    fillboard(4, 0);
    kx::board[1 * 6 + 1] = -4;
    kx::board[2 * 6 + 2] = 1;
    kx::board[2 * 6 + 3] = 2;
    kx::initsprites(0);
    kx::drawboard();
    // Squares three columns apart, centred by 19 - boardx: columns 18, 21, 24, 27.
    EXPECT_EQ(pc::textrow(0), std::string(17, ' ') + "   -  -  -" + std::string(53, ' '));
    EXPECT_EQ(pc::textrow(1), std::string(17, ' ') + "-  O  x  -" + std::string(53, ' '));
    EXPECT_EQ(pc::textrow(3), std::string(17, ' ') + "-  -  -  -" + std::string(53, ' '));
    EXPECT_EQ(pc::textrow(4), std::string(80, ' '));
}

TEST(Draw, TextSquaresLeaveTheCursorWhereItWas) {
    pc::Headless h;
    startmode(-1);
    struct Case {
        int width, x, y, code, column;
    } cases[] = {
        {19, 1, 1, 1, 3}, {19, 19, 19, 2, 57}, {8, 1, 8, 4, 14}, {8, 8, 2, 0, 35}, {4, 4, 4, 3, 27},
    };
    for (const Case& c : cases) {
        kx::boardx = static_cast<int16_t>(c.width);
        kx::gotoxy(70, 23);
        kx::printc('Z');  // something for the square to leave alone
        kx::gotoxy(5, 7);
        kx::tputat(c.x, c.y, c.code);
        int cx, cy;
        kx::getxy(cx, cy);
        EXPECT_EQ(cx, 5);
        EXPECT_EQ(cy, 7);
        EXPECT_EQ(pc::textat(c.column - 1, c.y - 1), static_cast<uint8_t>(kx::textchars[c.code])) << c.width;
        // putat in text mode goes the same way.
        kx::putat(c.x, c.y, 1);
        EXPECT_EQ(pc::textat(c.column - 1, c.y - 1), 'O');
        kx::getxy(cx, cy);
        EXPECT_EQ(cx, 5);
        EXPECT_EQ(cy, 7);
    }
    EXPECT_EQ(pc::textat(69, 22), 'Z');
}

TEST(Draw, SquareNamesAndStatusColumn) {
    pc::Headless h;
    startmode(-1);
    struct Case {
        int x, y;
        const char* text;
    } cases[] = {{1, 1, "A1 "}, {3, 4, "C4 "}, {19, 12, "S12 "}, {8, 19, "H19 "}};
    for (const Case& c : cases) {
        kx::gotoxy(1, 1);
        kx::printpos(c.x, c.y);
        const std::string t = c.text;
        EXPECT_EQ(pc::textrow(0).substr(0, t.size()), t);
        int cx, cy;
        kx::getxy(cx, cy);
        EXPECT_EQ(cx, static_cast<int>(t.size()) + 1);
    }

    // printwside clears columns 60 to 80 and nothing more.
    kx::gotoxy(1, 10);
    kx::prints(std::string(80, 'X').c_str());
    kx::prints(std::string(80, 'Y').c_str());
    kx::printwside("Thinking...", 10);
    EXPECT_EQ(pc::textrow(9), std::string(59, 'X') + "Thinking..." + std::string(10, ' '));
    EXPECT_EQ(pc::textrow(10), std::string(80, 'Y'));
    kx::printwside("Hi", 10);
    EXPECT_EQ(pc::textrow(9), std::string(59, 'X') + "Hi" + std::string(19, ' '));

    // printside writes over what is there without clearing.
    kx::printside("Go", 11);
    EXPECT_EQ(pc::textrow(10), std::string(59, 'Y') + "Go" + std::string(19, 'Y'));

    kx::pxpos = 4;
    kx::pypos = 4;
    kx::gotoxy(60, 20);
    kx::prints("Move Aborted! and more");
    kx::statline();
    EXPECT_EQ(pc::textrow(19).substr(59), "Cursor:D4 " + std::string(11, ' '));
}

// Whole boards on the emulated screen, for review: build/screens/board_*.png.
TEST(Draw, BoardScreenshotsForReview) {
    pc::Headless h;
    const std::string dir = std::string(KESTRIX_BUILD_DIR) + "/screens";
    std::filesystem::create_directories(dir);
    for (int mode : {1, 0})
        for (int size : {8, 19}) {
            startmode(mode);
            fillboard(size, 0);
            const int m = size / 2;
            kx::board[m * kx::bmult + m] = kx::board[(m + 1) * kx::bmult + m + 1] = 1;
            kx::board[m * kx::bmult + m + 1] = kx::board[(m + 1) * kx::bmult + m] = 2;
            kx::board[(m - 1) * kx::bmult + m] = 2;
            kx::board[1 * kx::bmult + 1] = kx::board[1 * kx::bmult + size] = -4;
            kx::board[size * kx::bmult + 1] = kx::board[size * kx::bmult + size] = -4;
            kx::initsprites(0);
            kx::drawboard();
            kx::bputat(m + 2, m, 4);
            const std::string name = std::string("board_") + (mode ? "ega_" : "cga_") + std::to_string(size) + ".png";
            EXPECT_TRUE(pc::screenshot(dir + "/" + name));
        }
}
