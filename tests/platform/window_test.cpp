#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/window.h"

namespace {

TEST(Window, LetterboxKeepsFourToThreeCentred) {
    const struct { int ow, oh; pc::Rect r; } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1000, 500, {167, 0, 666, 500}},    // wide: bars left and right
        {800, 1000, {0, 200, 800, 600}},    // tall: bars above and below
        {1920, 1080, {240, 0, 1440, 1080}},
        {0, 480, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        pc::Rect r = pc::letterbox(c.ow, c.oh);
        EXPECT_EQ(r.x, c.r.x) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.y, c.r.y) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.w, c.r.w) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.h, c.r.h) << c.ow << "x" << c.oh;
    }
}

TEST(Window, OpensAtTheLargestWholeMultipleThatFits) {
    const struct { int w, h, scale; } cases[] = {
        {1920, 1080, 2}, {1280, 1024, 2}, {1280, 959, 1}, {1279, 1024, 1}, {1024, 768, 1},
        {2560, 1440, 3}, {3840, 2160, 4}, {640, 480, 1}, {320, 200, 1}, {0, 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::openingscale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST(Window, PointerPositionsInTheModesPixels) {
    const pc::Rect dst{100, 0, 1280, 960};   // a 1480 x 960 output
    const struct { int mode, px, py, x, y; } cases[] = {
        {0x10, 100, 0, 0, 0},
        {0x10, 1379, 959, 639, 349},
        {0x10, 740, 480, 320, 175},
        {0x06, 740, 480, 320, 100},
        {0x06, 1379, 959, 639, 199},
        // Outside the picture: held at its edge.
        {0x10, 0, 0, 0, 0},
        {0x10, 1479, 2000, 639, 349},
        // Text mode: the 640 x 200 grid in steps of a cell, as a DOS driver.
        {0x03, 740, 480, 320, 96},
        {0x03, 1379, 959, 632, 192},
        {0x03, 116, 39, 8, 8},
        {0x03, 115, 39, 0, 8},
    };
    for (const auto& c : cases) {
        int x = -1, y = -1;
        pc::mousecoords(dst, c.mode, c.px, c.py, x, y);
        EXPECT_EQ(x, c.x) << c.mode << " " << c.px << "," << c.py;
        EXPECT_EQ(y, c.y) << c.mode << " " << c.px << "," << c.py;
    }
}

TEST(Window, KeyPressesGiveThePcCodes) {
    const struct { int scancode; int32_t sym; uint16_t mod; int n; int code; } cases[] = {
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 1, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 1, 13},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 1, 27},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 1, 8},
        {SDL_SCANCODE_TAB, SDLK_TAB, 0, 1, 9},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, 2, 0x0F},
        {SDL_SCANCODE_B, SDLK_b, KMOD_LCTRL, 1, 2},
        {SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, 1, 3},
        {SDL_SCANCODE_F, SDLK_f, KMOD_LCTRL, 1, 6},
        {SDL_SCANCODE_F1, SDLK_F1, 0, 2, 0x3B},
        {SDL_SCANCODE_F2, SDLK_F2, 0, 2, 0x3C},
        {SDL_SCANCODE_F10, SDLK_F10, 0, 2, 0x44},
        {SDL_SCANCODE_HOME, SDLK_HOME, 0, 2, 0x47},
        {SDL_SCANCODE_UP, SDLK_UP, 0, 2, 0x48},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 2, 0x49},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 2, 0x4B},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LSHIFT, 2, 0x4D},
        {SDL_SCANCODE_END, SDLK_END, 0, 2, 0x4F},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 2, 0x50},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 2, 0x51},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 2, 0x52},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 2, 0x53},
        // The keypad's cursor half (its digits come as text with Num Lock).
        {SDL_SCANCODE_KP_7, SDLK_KP_7, 0, 2, 0x47},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, 0, 2, 0x48},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, 0, 2, 0x4C},
        {SDL_SCANCODE_KP_3, SDLK_KP_3, 0, 2, 0x51},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 0, 2, 0x52},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, 2, 0x53},
    };
    for (const auto& c : cases) {
        pc::Keycodes kc;
        ASSERT_TRUE(pc::windowkey(c.scancode, c.sym, c.mod, kc)) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(kc.n, c.n) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(kc.code[c.n - 1], c.code) << SDL_GetKeyName(c.sym);
    }
    // Printable keys come as text; AltGr (Ctrl and Alt) types text too.
    pc::Keycodes kc;
    EXPECT_FALSE(pc::windowkey(SDL_SCANCODE_A, SDLK_a, 0, kc));
    EXPECT_FALSE(pc::windowkey(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LSHIFT, kc));
    EXPECT_FALSE(pc::windowkey(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT, kc));
    EXPECT_FALSE(pc::windowkey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, kc));
}

TEST(Window, ScalingKeepsPixelsSharpAndEven) {
    const uint32_t k = 0x000000, w = 0xFFFFFF, g = 0x7F7F7F;
    const struct { std::vector<uint32_t> src; int sw, sh; std::vector<uint32_t> want; int dw, dh; } cases[] = {
        // The same size and whole multiples: copies of the source pixels.
        {{k, w, w, k}, 2, 2, {k, w, w, k}, 2, 2},
        {{k, w}, 2, 1, {k, k, w, w}, 4, 1},
        {{k, w}, 1, 2, {k, k, w, w}, 1, 4},
        // One and a half: the middle pixel shares both, half and half.
        {{k, w}, 2, 1, {k, g, w}, 3, 1},
        {{k, w}, 1, 2, {k, g, w}, 1, 3},
        // Two and a half: doubled first, so one pixel blends at the edge
        // where plain bilinear would blend three.
        {{k, w}, 2, 1, {k, k, g, w, w}, 5, 1},
        {{k, w}, 1, 2, {k, k, g, w, w}, 1, 5},
        // A colour keeps its hue where it meets itself.
        {{0xAA5500, 0xAA5500}, 2, 1, {0xAA5500, 0xAA5500, 0xAA5500}, 3, 1},
        // Shrinking averages what each output pixel covers.
        {{k, w, k, w}, 4, 1, {g, g}, 2, 1},
        {{w, w, k, k}, 1, 4, {w, k}, 1, 2},
        {{w, k, k, w, w, k}, 6, 1, {0xAAAAAA, k, w, 0x545454}, 4, 1},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> out(c.want.size(), 0x123456);
        pc::scalepicture(c.src.data(), c.sw, c.sh, out.data(), c.dw, c.dh);
        EXPECT_EQ(out, c.want) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
    }
}

// Enlarged, every source row weighs about the same in the picture (nearest
// neighbour at 1.37 would show some rows twice and some three times), stays
// within a few rows and, once doubled, shows at full brightness somewhere.
TEST(Window, EnlargedRowsWeighTheSameAndStaySharp) {
    const struct { int sh, dh; } cases[] = {
        {350, 480}, {350, 600}, {350, 700}, {350, 750}, {350, 960}, {200, 480}, {200, 600}, {400, 960}, {350, 1050}};
    for (const auto& c : cases) {
        const int n = c.dh / c.sh;
        for (int r = 1; r < c.sh - 1; r += 3) {
            std::vector<uint32_t> src(static_cast<size_t>(c.sh), 0), out(static_cast<size_t>(c.dh));
            src[r] = 0xFFFFFF;
            pc::scalepicture(src.data(), 1, c.sh, out.data(), 1, c.dh);
            double sum = 0;
            int touched = 0, full = 0;
            for (uint32_t p : out) {
                sum += (p & 0xFF) / 255.0;
                touched += p != 0;
                full += p == 0xFFFFFF;
            }
            const double ratio = static_cast<double>(c.dh) / c.sh;
            ASSERT_NEAR(sum, ratio, 0.2) << c.sh << " to " << c.dh << ", row " << r;
            ASSERT_LE(touched, static_cast<int>(std::ceil(ratio)) + 2) << c.sh << " to " << c.dh << ", row " << r;
            if (n >= 2) {
                ASSERT_GE(full, 1) << c.sh << " to " << c.dh << ", row " << r;
            }
            if (c.dh == n * c.sh) {
                ASSERT_EQ(full, n) << c.sh << " to " << c.dh << ", row " << r;
            }
        }
    }
}

// Narrower than the picture (a window held below its minimum size): every
// one-pixel column still shows, at no less than half its share of an output
// pixel (nearest neighbour would drop some altogether).
TEST(Window, ShrinkingDropsNoColumn) {
    for (int dw : {639, 600, 480, 333}) {
        for (int col = 0; col < 640; col += 7) {
            std::vector<uint32_t> src(640, 0x000000), out(static_cast<size_t>(dw));
            src[col] = 0xFFFFFF;
            pc::scalepicture(src.data(), 640, 1, out.data(), dw, 1);
            uint32_t best = 0;
            for (uint32_t p : out) best = std::max(best, p & 0xFF);
            EXPECT_GE(best, 255u * static_cast<uint32_t>(dw) / 640 / 2) << "column " << col << " at width " << dw;
        }
    }
}

TEST(Window, ScalingTheWholeScreenStaysInsideItsBuffers) {
    // Every mode's picture to awkward window sizes, with guard pixels after.
    std::vector<uint32_t> src(640 * 400);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    for (int h : {200, 350, 400})
        for (auto [dw, dh] : {std::pair{641, 481}, std::pair{1439, 1079}, std::pair{333, 250}, std::pair{640, 480}}) {
            std::vector<uint32_t> out(static_cast<size_t>(dw) * dh + 16, 0xABCDEF);
            pc::scalepicture(src.data(), 640, h, out.data(), dw, dh);
            for (size_t i = static_cast<size_t>(dw) * dh; i < out.size(); ++i) ASSERT_EQ(out[i], 0xABCDEFu);
            if (dw < 640) continue;   // shrunk: the corners are averages
            EXPECT_EQ(out[0], src[0]);
            EXPECT_EQ(out[static_cast<size_t>(dw) * dh - 1], src[static_cast<size_t>(639) + 640 * (h - 1)]);
        }
}

TEST(Window, PointerIsClippedAtTheEdges) {
    std::vector<uint32_t> pic(640 * 350 + 64, 0x123456);
    pc::drawpointer(pic.data(), 350, 0, 0);
    EXPECT_EQ(pic[0], 0x000000u);               // the tip
    EXPECT_EQ(pic[2 * 640 + 1], 0xFFFFFFu);     // inside the arrow
    EXPECT_EQ(pic[30], 0x123456u);              // beside it
    pc::drawpointer(pic.data(), 350, 635, 340);
    pc::drawpointer(pic.data(), 350, -5, -5);
    for (int i = 640 * 350; i < 640 * 350 + 64; ++i) ASSERT_EQ(pic[i], 0x123456u) << "written past the picture";
}

// The window itself, on SDL's offscreen driver (no display needed).
class Offscreen : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string why;
        backend = pc::openwindow(why);
        if (!backend) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            backend = pc::openwindow(why);
        }
        ASSERT_NE(backend, nullptr) << why;
        pc::setbackend(backend);
    }
    void TearDown() override {
        if (backend) backend->shutdown();
        pc::setbackend(nullptr);
    }
    static void key(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void text(const char* s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, s, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    static void button(bool down, uint8_t which) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    // The screen presented, as the 640 x 480 window shows it.
    void shown(std::vector<uint32_t>& out) {
        backend->present();
        backend->pump(0);
        int w = 0, h = 0;
        ASSERT_TRUE(pc::windowshown(out, w, h));
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 480);
    }
    std::vector<int> keys() {
        backend->pump(0);
        std::vector<int> got;
        while (pc::keyswaiting() > 0) got.push_back(pc::getkeynow());
        return got;
    }
    pc::Backend* backend = nullptr;
};

TEST_F(Offscreen, EventsBecomeKeyCodes) {
    key(SDL_SCANCODE_F1, SDLK_F1);
    text("a");
    text("\xc3\xa9");          // e acute: the PC's 82h
    text("\xe2\x82\xac");      // the euro sign: the PC has none
    key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
    key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    // Where the system also sends the letter of a Ctrl key as text, it is
    // not typed a second time; the next key's text is.
    key(SDL_SCANCODE_B, SDLK_b, KMOD_LCTRL);
    text("b");
    key(SDL_SCANCODE_C, SDLK_c);
    text("c");
    EXPECT_EQ(keys(), (std::vector<int>{0, 0x3B, 'a', 0x82, 3, 13, 2, 'c'}));
}

TEST_F(Offscreen, KeypadGivesDigitsWithNumLockAndCursorKeysWithout) {
    // With Num Lock the press brings text, which wins over the cursor code.
    key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM);
    text("8");
    // Without it there is no text: the cursor code.
    key(SDL_SCANCODE_KP_8, SDLK_KP_8);
    key(SDL_SCANCODE_KP_2, SDLK_KP_2);
    EXPECT_EQ(keys(), (std::vector<int>{'8', 0, 0x48, 0, 0x50}));
}

TEST_F(Offscreen, AShortClickIsSeenByTheNextPoll) {
    button(true, SDL_BUTTON_LEFT);
    button(false, SDL_BUTTON_LEFT);
    backend->pump(0);
    int b = 0, x = 0, y = 0;
    backend->mousestate(b, x, y);
    EXPECT_EQ(b, 1);
    backend->mousestate(b, x, y);
    EXPECT_EQ(b, 0);
    button(true, SDL_BUTTON_RIGHT);
    backend->pump(0);
    backend->mousestate(b, x, y);
    EXPECT_EQ(b, 2);
    backend->mousestate(b, x, y);
    EXPECT_EQ(b, 2);   // still held
}

TEST_F(Offscreen, ShowsEveryModeAndIdlesOnEvents) {
    for (int mode : {0x03, 0x06, 0x10}) {
        pc::setmode(mode);
        backend->present();
        backend->pump(0);
    }
    EXPECT_TRUE(backend->hasgraphics());
    EXPECT_TRUE(backend->haspointer());
    backend->tone(1193182 / 440);
    backend->tone(0);
    // With nothing happening the wait lasts its time and burns nothing.
    int64_t t0 = backend->nowms();
    backend->pump(50);
    EXPECT_GE(backend->nowms() - t0, 40);
}

// At 640 x 480 each column of the emulated screen is the same column of the
// window's picture, only its rows rescaled: no glyph column is dropped or
// moved ("<ESTRIX" for "KESTRIX" once was).
TEST_F(Offscreen, NoGlyphColumnIsLostAt640x480) {
    pc::setmode(0x10);
    for (int row = 0; row < 25; ++row) {
        pc::setcursor(0, row);
        for (int col = 0; col < (row == 24 ? 79 : 80); ++col)
            pc::teletype(static_cast<uint8_t>(33 + (row * 80 + col) % 94), static_cast<uint8_t>(1 + (row + col) % 15));
    }
    std::vector<uint32_t> src(640 * 350);
    pc::renderscreen(src.data());
    std::vector<uint32_t> out;
    ASSERT_NO_FATAL_FAILURE(shown(out));
    int lost = 0, stray = 0;
    for (int x = 0; x < 640; ++x) {
        bool anysrc = false, anyout = false;
        for (int r = 0; r < 25; ++r) {
            bool lit = false, shown = false;
            for (int y = r * 14; y < r * 14 + 14; ++y) lit |= src[static_cast<size_t>(y) * 640 + x] != 0;
            for (int y = r * 14 * 480 / 350; y < std::min(480, (r + 1) * 14 * 480 / 350 + 1); ++y)
                shown |= out[static_cast<size_t>(y) * 640 + x] != 0;
            if (lit && !shown && lost++ < 5) ADD_FAILURE() << "text row " << r << ", pixel column " << x << " lost";
            anysrc |= lit;
        }
        for (int y = 0; y < 480; ++y) anyout |= out[static_cast<size_t>(y) * 640 + x] != 0;
        if (anyout && !anysrc && stray++ < 5) ADD_FAILURE() << "pixel column " << x << " lit, dark on the screen";
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(stray, 0);
}

// The speaker through SDL's disk audio driver, which writes what would be
// played to a file: a square wave at 1193182 / divisor Hz, then silence.
TEST(WindowSound, ToneIsASquareWaveAtTheDivisorsFrequency) {
    std::string file = std::string(KESTRIX_BUILD_DIR) + "/window_test_tone." + std::to_string(getpid()) + ".raw";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::string why;
    pc::Backend* b = pc::openwindow(why);
    ASSERT_NE(b, nullptr) << why;
    b->tone(1193182 / 440);
    SDL_Delay(600);
    b->tone(0);
    SDL_Delay(300);
    b->shutdown();

    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<int16_t> samples(48000 * 2);
    samples.resize(std::fread(samples.data(), sizeof(int16_t), samples.size(), f));
    std::fclose(f);
    std::remove(file.c_str());
    ASSERT_GT(samples.size(), 4800u);
    // Count rising edges over the loud part; the device ran at 48 kHz unless
    // it said otherwise, which the disk driver does not.
    size_t first = 0, last = 0, rises = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] <= 0 && samples[i] > 0) {
            if (!rises) first = i;
            last = i;
            ++rises;
        }
    ASSERT_GT(rises, 100u);
    double hz = (rises - 1) * 48000.0 / static_cast<double>(last - first);
    EXPECT_NEAR(hz, 440.0, 2.0);
    // Two levels only, and silence at the end.
    for (size_t i = first; i < last; ++i) ASSERT_TRUE(samples[i] == samples[first] || samples[i] == -samples[first]);
    EXPECT_EQ(samples.back(), 0);
}

// The window draws only what changed since its last picture: rows far
// apart, the text cursor leaving a cell, the pointer moving off, a new
// palette. Each time the window must show what a picture drawn whole would.
TEST_F(Offscreen, ChangedPartsLeaveNoTraceOfTheOldPicture) {
    auto expected = [](int px, int py, bool pointer) {
        int w = 640, h = 400;
        pc::screensize(w, h);
        std::vector<uint32_t> src(static_cast<size_t>(640) * h), out(640 * 480);
        pc::renderscreen(src.data());
        if (pc::videomode == 0x03) {   // the cursor: an underline in its cell's colour
            int col = 0, row = 0;
            pc::getcursor(col, row);
            uint32_t fg = pc::egargb(pc::palreg[pc::b800[(row * 80 + col) * 2 + 1] & 15]);
            for (int y = 13; y < 15; ++y) std::fill_n(src.data() + (row * 16 + y) * 640 + col * 8, 8, fg);
        }
        if (pointer) {
            int x = 0, y = 0;
            pc::mousecoords(pc::letterbox(640, 480), pc::videomode, px, py, x, y);
            pc::drawpointer(src.data(), h, x, y);
        }
        pc::scalepicture(src.data(), 640, h, out.data(), 640, 480);
        return out;
    };
    auto moveto = [](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    };
    auto write = [](int col, int row, const char* text, int colour) {
        pc::setcursor(col, row);
        for (const char* c = text; *c; ++c) pc::teletype(static_cast<uint8_t>(*c), static_cast<uint8_t>(colour));
    };
    const struct Step {
        const char* what;
        int mode;   // 0: stay in the mode
        void (*change)();
        bool pointer;
        int px, py;
    } steps[] = {
        {"text mode", 0x03, [] { pc::setcursor(10, 5); }, false, 0, 0},
        {"top and bottom rows", 0, [] { pc::b800[0] = 'A'; pc::b800[24 * 160 + 158] = 'Z'; pc::markchanged(); },
         false, 0, 0},
        {"the cursor moved on", 0, [] { pc::setcursor(40, 20); }, false, 0, 0},
        {"a cell's colour under the cursor", 0, [] { pc::b800[(20 * 80 + 40) * 2 + 1] = 0x1E; pc::markchanged(); },
         false, 0, 0},
        {"another palette", 0, [] { pc::setpalette(7, 36); }, false, 0, 0},
        {"EGA", 0x10, [] {}, true, 100, 100},
        {"rows far apart", 0, [] {}, true, 100, 100},
        {"the pointer moved", 0, [] {}, true, 400, 300},
        {"a change under the pointer", 0, [] {}, true, 400, 300},
        {"the pointer hidden", 0, [] {}, false, 400, 300},
        {"CGA", 0x06, [] {}, true, 5, 470},
        {"the pointer at the edge", 0, [] {}, true, 639, 479},
    };
    bool showing = false;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.mode) pc::setmode(st.mode);
        st.change();
        if (std::string(st.what) == "rows far apart") {
            write(0, 0, "top", 14);
            write(70, 24, "bottom", 12);
        }
        if (std::string(st.what) == "a change under the pointer") write(48, 16, "under", 10);
        int bx = 0, cx = 0, dx = 0;
        if (st.pointer && !showing) pc::mouse(1, bx, cx, dx);
        if (!st.pointer && showing) pc::mouse(2, bx, cx, dx);
        showing = st.pointer;
        moveto(st.px, st.py);
        std::vector<uint32_t> out;
        ASSERT_NO_FATAL_FAILURE(shown(out));
        const std::vector<uint32_t> want = expected(st.px, st.py, st.pointer);
        int wrong = 0;
        for (size_t i = 0; i < want.size(); ++i)
            if (out[i] != want[i] && wrong++ < 3)
                ADD_FAILURE() << "pixel " << i % 640 << "," << i / 640 << ": " << std::hex << out[i] << ", not "
                              << want[i];
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Offscreen, TheCloseButtonEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            backend->pump(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// Presses between two polls: a quick click counts once, where it was made; one
// made while the game was busy (the computer thinking) is dropped.
TEST(Window, QuickClicksCountOnceWhereMadeAndStaleOnesAreDropped) {
    struct Press { int bit; int64_t at; int x, y; };
    const struct {
        const char* what;
        std::vector<Press> presses;
        int held;
        int64_t pollat;
        int buttons;
        bool atpress;
        int x, y;
    } cases[] = {
        {"no press", {}, 0, 1000, 0, false, 0, 0},
        {"held down", {{1, 990, 5, 6}}, 1, 1000, 1, false, 0, 0},
        {"quick left click", {{1, 990, 5, 6}}, 0, 1000, 1, true, 5, 6},
        {"quick right click", {{2, 900, 7, 8}}, 0, 1000, 2, true, 7, 8},
        {"click while busy", {{1, 100, 5, 6}}, 0, 1000, 0, false, 0, 0},
        {"still held after a long wait", {{2, 100, 5, 6}}, 2, 1000, 2, false, 0, 0},
        {"stale click, then a fresh one", {{2, 100, 5, 6}, {1, 950, 9, 9}}, 0, 1000, 1, true, 9, 9},
        {"two quick clicks", {{1, 950, 1, 2}, {2, 960, 3, 4}}, 0, 1000, 3, true, 1, 2},
    };
    for (const auto& c : cases) {
        pc::ClickLatch latch;
        for (const Press& p : c.presses) latch.press(p.bit, p.at, p.x, p.y);
        bool atpress = !c.atpress;
        EXPECT_EQ(latch.take(c.held, c.pollat, atpress), c.buttons) << c.what;
        EXPECT_EQ(atpress, c.atpress) << c.what;
        if (c.atpress) {
            EXPECT_EQ(latch.wx, c.x) << c.what;
            EXPECT_EQ(latch.wy, c.y) << c.what;
        }
        bool again = true;
        EXPECT_EQ(latch.take(0, c.pollat + 1, again), 0) << c.what << ": counted twice";
        EXPECT_FALSE(again) << c.what;
    }
}

}  // namespace
