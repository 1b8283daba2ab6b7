// A game played through the headless PC: script keys and the mouse, run
// kx::game() until it returns or the script runs dry, then read the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/loop.h"
#include "game/start.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/mouse.h"

namespace kxtest {

// Scan codes of the extended keys the game uses.
enum Scan : uint8_t {
    F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F,
    F6 = 0x40, F7 = 0x41, F8 = 0x42, F9 = 0x43, F10 = 0x44,
    Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D,
    End = 0x4F, Down = 0x50, PgDn = 0x51,
};

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        h.setidlelimit(2000);
        screenmode(-1);
    }

    // As the program sets the screen up before the title screen.
    void screenmode(int mode) {
        kx::xgamode = static_cast<int16_t>(mode);
        kx::mouseflag = mode < 0 ? 0 : 1;
        kx::boardx = kx::boardy = 8;
        kx::bmult = 10;
        kx::initsprites(0);
        kx::clrvdu();
    }

    // True when the game returned by itself, false when the script ran out.
    bool play() {
        left = false;
        try {
            kx::game();
            left = true;
        } catch (const pc::ScriptEnd&) {
        }
        return left;
    }

    static std::string trim(std::string s) {
        size_t e = s.find_last_not_of(' ');
        return e == std::string::npos ? std::string() : s.substr(0, e + 1);
    }
    static std::string row(int r) { return trim(pc::textrow(r - 1)); }          // 1-based
    static std::string panel(int r) { return trim(pc::textrow(r - 1).substr(59)); }
    // What a board square shows in text mode.
    static char cell(int x, int y) {
        return static_cast<char>(pc::textat(3 * x + 19 - kx::boardx - 1, y - 1));
    }
    static int16_t& sq(int x, int y) { return kx::board[y * kx::bmult + x]; }

    // Cursor keys from (x, y) to (tx, ty).
    void walk(int x, int y, int tx, int ty) {
        for (; x < tx; ++x) h.key('6');
        for (; x > tx; --x) h.key('4');
        for (; y < ty; ++y) h.key('2');
        for (; y > ty; --y) h.key('8');
    }

    pc::Headless h;
    bool left = false;
};

}  // namespace kxtest
