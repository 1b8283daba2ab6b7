#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/signals.h"
#include "platform/windowicon.h"

namespace pc {

// xerrors.cpp
void quietxerrors();
void onxconnectionlost(void (*lost)());
void watchxwindow(SDL_Window* w);
bool xwindowdestroyed(const SDL_SysWMmsg* m);

bool displaynamed() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// ---------------------------------------------------------------- picture

// The text cursor: a steady underline in the colour of its cell, where the
// BIOS would blink it.
static void drawcursor(uint32_t* out) {
    int col = 0, row = 0;
    getcursor(col, row);
    if (col < 0 || col >= 80 || row < 0 || row >= 25) return;
    uint32_t fg = egargb(palreg[b800[(row * 80 + col) * 2 + 1] & 15]);
    for (int y = 13; y < 15; ++y) std::fill_n(out + (row * 16 + y) * 640 + col * 8, 8, fg);
}

// The arrow: B border (black), W fill (white), blank transparent.
static const char* const arrow[] = {
    "B          ",
    "BB         ",
    "BWB        ",
    "BWWB       ",
    "BWWWB      ",
    "BWWWWB     ",
    "BWWWWWB    ",
    "BWWWWWWB   ",
    "BWWWWWWWB  ",
    "BWWWWWWWWB ",
    "BWWWWWBBBBB",
    "BWWBWWB    ",
    "BWB BWWB   ",
    "BB  BWWB   ",
    "B    BWWB  ",
    "     BWWB  ",
    "      BB   ",
};

void drawpointer(uint32_t* out, int height, int x, int y) {
    for (int r = 0; r < static_cast<int>(sizeof arrow / sizeof arrow[0]); ++r)
        for (int c = 0; arrow[r][c]; ++c) {
            int px = x + c, py = y + r;
            if (px < 0 || px >= 640 || py < 0 || py >= height) continue;
            if (arrow[r][c] == 'B') out[py * 640 + px] = 0x000000;
            else if (arrow[r][c] == 'W') out[py * 640 + px] = 0xFFFFFF;
        }
}

int openingscale(int usablew, int usableh) { return std::max(1, std::min(usablew / 640, usableh / 480)); }

Rect letterbox(int ow, int oh) {
    Rect r{0, 0, ow, oh};
    if (ow <= 0 || oh <= 0) return Rect{0, 0, 0, 0};
    if (static_cast<int64_t>(ow) * 3 > static_cast<int64_t>(oh) * 4) {
        r.w = oh * 4 / 3;
        r.x = (ow - r.w) / 2;
    } else {
        r.h = ow * 3 / 4;
        r.y = (oh - r.h) / 2;
    }
    return r;
}

void mousecoords(const Rect& dst, int mode, int px, int py, int& x, int& y) {
    int h = mode == 0x10 ? 350 : 200;
    if (dst.w <= 0 || dst.h <= 0) { x = y = 0; return; }
    int64_t fx = static_cast<int64_t>(px - dst.x) * 640 / dst.w;
    int64_t fy = static_cast<int64_t>(py - dst.y) * h / dst.h;
    x = static_cast<int>(std::clamp<int64_t>(fx, 0, 639));
    y = static_cast<int>(std::clamp<int64_t>(fy, 0, h - 1));
    if (mode == 0x03) { x &= ~7; y &= ~7; }
}

// One axis of the scaler: for each output pixel the source pixels it draws
// on and their weights out of 256. Enlarging is sharp bilinear: the source
// repeated to the largest whole multiple that fits, then sampled bilinearly,
// so only the pixels at a source pixel's edges blend two. Shrinking averages
// the source pixels each output pixel covers, so no pixel is ever dropped.
struct Axis {
    std::vector<int> first, count, at;   // first source pixel, how many, where their weights start
    std::vector<int> weight;

    void tap(int o, int i, int w) {
        if (count[o] == 0) first[o] = i;
        ++count[o];
        weight.push_back(w);
    }
    void setup(int src, int dst) {
        first.assign(static_cast<size_t>(dst), 0);
        count.assign(static_cast<size_t>(dst), 0);
        at.assign(static_cast<size_t>(dst), 0);
        weight.clear();
        const int64_t s = src, d = dst;
        for (int o = 0; o < dst; ++o) {
            at[o] = static_cast<int>(weight.size());
            if (dst >= src) {
                // The output pixel's centre in the repeated picture, in
                // 1/(2 dst) of its pixels; n copies of each source pixel.
                const int64_t n = d / s, big = n * s;
                int64_t pos = std::max<int64_t>((2 * o + 1) * big - d, 0);
                int64_t i0 = pos / (2 * d), i1 = std::min(i0 + 1, big - 1);
                int f = static_cast<int>(((pos % (2 * d)) * 256 + d) / (2 * d));
                int s0 = static_cast<int>(i0 / n), s1 = static_cast<int>(i1 / n);
                if (s0 == s1 || f == 0) tap(o, s0, 256);
                else if (f == 256) tap(o, s1, 256);
                else { tap(o, s0, 256 - f); tap(o, s1, f); }
            } else {
                // [a, b) in 1/dst source pixels; each source pixel's share.
                const int64_t a = o * s, b = a + s;
                int sum = 0, big = 0;
                for (int64_t i = a / d; i * d < b; ++i) {
                    int64_t lo = std::max(a, i * d), hi = std::min(b, (i + 1) * d);
                    int w = static_cast<int>((hi - lo) * 256 / s);
                    tap(o, static_cast<int>(i), w);
                    sum += w;
                    if (w > weight[static_cast<size_t>(at[o] + big)]) big = count[o] - 1;
                }
                weight[static_cast<size_t>(at[o] + big)] += 256 - sum;   // the rounding's remainder
            }
        }
    }
};

static inline uint32_t mix(uint32_t p, uint32_t q, int w) {
    if (w >= 256 || p == q) return p;
    uint32_t rb = (((p & 0xFF00FF) * w + (q & 0xFF00FF) * (256 - w)) >> 8) & 0xFF00FF;
    uint32_t g = (((p & 0x00FF00) * w + (q & 0x00FF00) * (256 - w)) >> 8) & 0x00FF00;
    return rb | g;
}

// The weighted sum of n pixels `step` apart.
static inline uint32_t blend(const uint32_t* p, size_t step, int n, const int* w) {
    if (n == 1) return p[0];
    if (n == 2) return mix(p[0], p[step], w[0]);
    uint32_t r = 0, g = 0, b = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t c = p[static_cast<size_t>(i) * step];
        r += ((c >> 16) & 0xFF) * static_cast<uint32_t>(w[i]);
        g += ((c >> 8) & 0xFF) * static_cast<uint32_t>(w[i]);
        b += (c & 0xFF) * static_cast<uint32_t>(w[i]);
    }
    return ((r >> 8) << 16) | ((g >> 8) << 8) | (b >> 8);
}

namespace {

// Scales in two passes, across each source row once and then down, and can
// redo only the rows that changed.
class Scaler {
public:
    void setup(int sw, int sh, int dw, int dh) {
        if (sw == sw_ && sh == sh_ && dw == dw_ && dh == dh_) return;
        sw_ = sw; sh_ = sh; dw_ = dw; dh_ = dh;
        x_.setup(sw, dw);
        y_.setup(sh, dh);
        across_.resize(static_cast<size_t>(sh) * static_cast<size_t>(dw));
    }
    // Source rows r0..r1 across.
    void across(const uint32_t* src, int r0, int r1) {
        for (int y = r0; y <= r1; ++y) {
            const uint32_t* in = src + static_cast<size_t>(y) * sw_;
            uint32_t* out = across_.data() + static_cast<size_t>(y) * dw_;
            for (int x = 0; x < dw_; ++x) out[x] = blend(in + x_.first[x], 1, x_.count[x], &x_.weight[x_.at[x]]);
        }
    }
    // Output rows y0..y1 down, into rows `pitch` pixels apart.
    void down(uint32_t* dst, size_t pitch, int y0, int y1) const {
        const size_t w = static_cast<size_t>(dw_);
        for (int y = y0; y <= y1; ++y) {
            const uint32_t* a = across_.data() + static_cast<size_t>(y_.first[y]) * w;
            uint32_t* out = dst + static_cast<size_t>(y) * pitch;
            const int n = y_.count[y];
            const int* wt = &y_.weight[y_.at[y]];
            if (n == 1) {
                std::memcpy(out, a, sizeof(uint32_t) * w);
            } else {
                for (size_t x = 0; x < w; ++x) out[x] = blend(a + x, w, n, wt);
            }
        }
    }
    // The output rows that show source rows r0..r1.
    void outrows(int r0, int r1, int& y0, int& y1) const {
        y0 = dh_;
        y1 = -1;
        for (int y = 0; y < dh_; ++y) {
            int last = y_.first[y] + y_.count[y] - 1;
            if (last >= r0 && y_.first[y] <= r1) {
                y0 = std::min(y0, y);
                y1 = y;
            }
        }
    }

private:
    int sw_ = 0, sh_ = 0, dw_ = 0, dh_ = 0;
    Axis x_, y_;
    std::vector<uint32_t> across_;
};

}  // namespace

void scalepicture(const uint32_t* src, int sw, int sh, uint32_t* dst, int dw, int dh) {
    Scaler s;
    s.setup(sw, sh, dw, dh);
    s.across(src, 0, sh - 1);
    s.down(dst, static_cast<size_t>(dw), 0, dh - 1);
}

// ---------------------------------------------------------------- keys

bool windowkey(int scancode, int32_t sym, uint16_t mod, Keycodes& out) {
    auto plain = [&out](int c) { out.code[0] = static_cast<uint8_t>(c); out.code[1] = 0; out.n = 1; return true; };
    auto ext = [&out](int s) { out.code[0] = 0; out.code[1] = static_cast<uint8_t>(s); out.n = 2; return true; };
    out.n = 0;

    // The keypad's digit keys give their cursor codes here; with Num Lock on
    // the same press also brings text, which then wins (see Window::handle).
    switch (scancode) {
    case SDL_SCANCODE_KP_ENTER: return plain(13);
    case SDL_SCANCODE_KP_7: return ext(0x47);
    case SDL_SCANCODE_KP_8: return ext(0x48);
    case SDL_SCANCODE_KP_9: return ext(0x49);
    case SDL_SCANCODE_KP_4: return ext(0x4B);
    case SDL_SCANCODE_KP_5: return ext(0x4C);
    case SDL_SCANCODE_KP_6: return ext(0x4D);
    case SDL_SCANCODE_KP_1: return ext(0x4F);
    case SDL_SCANCODE_KP_2: return ext(0x50);
    case SDL_SCANCODE_KP_3: return ext(0x51);
    case SDL_SCANCODE_KP_0: return ext(0x52);
    case SDL_SCANCODE_KP_PERIOD: return ext(0x53);
    default: break;
    }

    // Ctrl with a letter gives its control code; AltGr (Ctrl and Alt) types text.
    bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
    if (ctrl && !alt) {
        if (sym >= 'a' && sym <= 'z') return plain(sym - 'a' + 1);
        if (sym == '[') return plain(27);
        if (sym == '\\') return plain(28);
        if (sym == ']') return plain(29);
    }

    switch (sym) {
    case SDLK_RETURN: return plain(13);
    case SDLK_ESCAPE: return plain(27);
    case SDLK_BACKSPACE: return plain(8);
    case SDLK_TAB: return (mod & KMOD_SHIFT) ? ext(0x0F) : plain(9);
    case SDLK_F1: case SDLK_F2: case SDLK_F3: case SDLK_F4: case SDLK_F5:
    case SDLK_F6: case SDLK_F7: case SDLK_F8: case SDLK_F9: case SDLK_F10:
        return ext(0x3B + (sym - SDLK_F1));
    case SDLK_F11: return ext(0x85);
    case SDLK_F12: return ext(0x86);
    case SDLK_HOME: return ext(0x47);
    case SDLK_UP: return ext(0x48);
    case SDLK_PAGEUP: return ext(0x49);
    case SDLK_LEFT: return ext(0x4B);
    case SDLK_RIGHT: return ext(0x4D);
    case SDLK_END: return ext(0x4F);
    case SDLK_DOWN: return ext(0x50);
    case SDLK_PAGEDOWN: return ext(0x51);
    case SDLK_INSERT: return ext(0x52);
    case SDLK_DELETE: return ext(0x53);
    default: return false;
    }
}

// ---------------------------------------------------------------- mouse

void ClickLatch::press(int bit, int64_t now, int x, int y) {
    // A fresh press after a stale one starts again: the stale one is dropped.
    if (bits == 0 || now - at > keepms) {
        bits = 0;
        at = now;
        wx = x;
        wy = y;
    }
    bits |= bit;
}

int ClickLatch::take(int held, int64_t now, bool& atpress) {
    int quick = bits & ~held;
    if (quick && now - at > keepms) quick = 0;
    bits = 0;
    atpress = quick != 0;
    return held | quick;
}

// ---------------------------------------------------------------- sound

namespace {

// The speaker: the audio thread reads the divisor, the game sets it.
struct Speaker {
    SDL_AudioDeviceID dev = 0;
    int rate = 48000;
    std::atomic<int> divisor{0};
    double phase = 0;   // audio thread only
};

void speakerfill(void* userdata, Uint8* stream, int len) {
    auto* s = static_cast<Speaker*>(userdata);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int n = len / 2;
    int d = s->divisor.load(std::memory_order_relaxed);
    double freq = d > 0 ? 1193182.0 / d : 0;
    if (freq <= 0 || freq * 2 >= s->rate) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    double step = freq / s->rate;
    const int16_t level = 6000;
    for (int i = 0; i < n; ++i) {
        out[i] = s->phase < 0.5 ? level : static_cast<int16_t>(-level);
        s->phase += step;
        if (s->phase >= 1) s->phase -= 1;
    }
}

// ---------------------------------------------------------------- window

// The window runs on a presenter thread of its own that owns SDL's video
// side: it repaints, rescales and follows the pointer whenever the window
// asks, also while the game is busy (the computer thinking). Keys and clicks
// wait in its queue until the game pumps, so they still reach the game only
// where it reads them.
class Window final : public Backend {
public:
    bool open(std::string& why);
    void present() override;
    void pump(int timeoutms) override;
    int64_t nowms() override;
    void tone(int divisor) override;
    void mousestate(int& buttons, int& x, int& y) override;
    bool haspointer() override { return true; }
    bool hasgraphics() override { return true; }
    void shutdown() override;
    bool urgent() override { return urgent_.load(std::memory_order_relaxed); }
    void connectionlost();   // on the presenter, from the X library
    bool shown(std::vector<uint32_t>& out, int& w, int& h);

private:
    enum Wake { frame, sync, stop, grab };
    void run();
    bool start(std::string& why);
    void finish();
    void wake(Wake what, int64_t n = 0);
    void refresh();
    void compose(bool ptr);
    void draw();
    void putrows(SDL_Surface* surf, const Rect& d, int y0, int y1);
    void handle(const SDL_Event& e);
    void pointerat(int wx, int wy);
    void putkey(uint8_t code);
    void putext(uint8_t scan);
    void send(const Keycodes& kc);
    void grabsurface(int64_t req);

    // Shared between the game and the presenter, under mu_.
    std::mutex mu_;
    std::condition_variable cv_;
    uint32_t next_[640 * 400];   // the picture last presented
    uint8_t nextrows_[400] = {};   // its rows changed since the presenter took it
    int nextheight_ = 400, nextmode_ = 0x03;
    uint64_t nextver_ = 0;
    bool ptrwant_ = false;       // the driver shows its pointer
    std::deque<uint16_t> keyq_;  // codes; 0x100 | scan for an extended key
    int buttons_ = 0;
    ClickLatch latch_;
    int lastwx_ = 0, lastwy_ = 0;                // the pointer, in window points
    int ww_ = 640, wh_ = 480, pw_ = 640, ph_ = 480;   // the window in points and pixels
    uint64_t inputs_ = 0;        // events the game may wait for
    int64_t ack_ = 0;            // the last sync the presenter has reached
    bool ready_ = false, failed_ = false, closed_ = false, lost_ = false;
    // A Ctrl-C in keyq_, or closed_ or lost_ set, since the game last pumped.
    std::atomic<bool> urgent_{false};
    std::string why_;
    std::vector<uint32_t> grab_;   // the window's pixels, when a test asks
    int grabw_ = 0, grabh_ = 0;
    int64_t grabreq_ = 0, grabbed_ = 0;

    // The game's side.
    std::thread* thread_ = nullptr;
    std::atomic<bool> framewake_{false};
    std::atomic<uint32_t> wakeevent_{0};
    uint32_t gframe_[640 * 400];
    uint8_t gmem_[400][320];       // the video memory each row was drawn from
    uint8_t gpal_[16] = {};
    int gmode_ = -1, gheight_ = 0, gcurcol_ = -1, gcurrow_ = -1;
    int64_t syncreq_ = 0;
    bool running_ = false;

    // The presenter's side.
    SDL_Window* win_ = nullptr;
    SDL_Surface* surface_ = nullptr;   // the one the last picture went to
    Rect dst_{0, 0, 0, 0};             // where in it
    bool dirty_ = true;                // the window needs showing again
    bool stale_ = true;                // the picture changed since
    bool stopping_ = false;
    Scaler scaler_;
    std::vector<uint32_t> scaled_;     // for a window of another pixel format
    std::vector<SDL_Rect> rects_;      // the parts of the window drawn again
    int shownheight_ = 0;
    uint64_t ver_ = 0;

    uint32_t base_[640 * 400];    // the emulated picture as last presented
    uint32_t frame_[640 * 400];   // the same with the pointer on it
    uint8_t baserows_[400] = {};  // rows of base_ not yet in frame_
    uint8_t framerows_[400] = {}; // rows of frame_ not yet in the window
    int height_ = 400;
    int basemode_ = 0x03;
    bool ptrshown_ = false;
    int ptrx_ = -1, ptry_ = -1;

    int held_ = 0;   // a keypad cursor code waiting to see if text follows
    bool swallow_ = false;
    int mx_ = 0, my_ = 0;
    bool syscursor_ = true;

    Speaker speaker_;
    bool audio_ = false;
    int64_t silentsince_ = 0;
    bool playing_ = false;
};

// A point in window points (of a window ww x wh points, pw x ph pixels) as
// the mouse driver's coordinates in `mode`. Points and pixels differ on
// high-density screens.
static void windowpoint(int wx, int wy, int ww, int wh, int pw, int ph, int mode, int& x, int& y) {
    int px = ww > 0 ? static_cast<int>(static_cast<int64_t>(wx) * pw / ww) : wx;
    int py = wh > 0 ? static_cast<int>(static_cast<int64_t>(wy) * ph / wh) : wy;
    mousecoords(letterbox(pw, ph), mode, px, py, x, y);
}

Window* thewindow = nullptr;
thread_local bool onpresenter = false;

void lostconnection() {
    if (thewindow) thewindow->connectionlost();
}

// Keeps the libraries' own complaints off stderr while they probe for
// displays and sound devices that are not there: what matters comes back
// through SDL_GetError, and the player's terminal stays clean.
class Mute {
public:
    Mute() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~Mute() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    Mute(const Mute&) = delete;
    Mute& operator=(const Mute&) = delete;

private:
    int saved_ = -1;
};

bool Window::open(std::string& why) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!displaynamed() && !(asked && *asked)) {
        why = "no display is set ($DISPLAY, $WAYLAND_DISPLAY)";
        return false;
    }
    {
        std::lock_guard<std::mutex> lk(mu_);
        keyq_.clear();
        buttons_ = 0;
        latch_ = ClickLatch{};
        ready_ = failed_ = closed_ = lost_ = false;
        inputs_ = 0;
        ack_ = syncreq_ = 0;
        nextver_ = 0;
        std::fill(std::begin(nextrows_), std::end(nextrows_), 0);
        ptrwant_ = false;
    }
    gmode_ = gcurcol_ = gcurrow_ = -1;
    thewindow = this;
    // Signals are the game's: the presenter never takes one.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread_ = new std::thread(&Window::run, this);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    std::unique_lock<std::mutex> lk(mu_);
    cv_.wait(lk, [this] { return ready_; });
    if (failed_) {
        why = why_;
        lk.unlock();
        thread_->join();
        delete thread_;
        thread_ = nullptr;
        return false;
    }
    lk.unlock();
    running_ = true;
    catchsignals(nullptr);
    return true;
}

// On the presenter: SDL, the window, the sound.
bool Window::start(std::string& why) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    int failed;
    {
        Mute mute;
        // Before SDL's own X error handler, which passes errors on to the one
        // it finds and puts that one back when it shuts down.
        quietxerrors();
        windowclass();
        failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (failed != 0) {
        why = SDL_GetError();
        return false;
    }
    // SDL falls back to drawing into memory; that is no window for a player
    // unless it was asked for by name (the tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        why = "no display could be reached";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    int scale = 1;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) scale = openingscale(bounds.w, bounds.h);
    win_ = SDL_CreateWindow("KESTRIX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                            480 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win_) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Below this a column of text would have to share its pixels.
    SDL_SetWindowMinimumSize(win_, 640, 480);
    windowicon(win_);
    // The picture is scaled here and put straight into the window's own
    // pixels, only the rows that changed: less work than any renderer, and
    // no GPU-less OpenGL spinning up threads for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(win_)) {
        why = SDL_GetError();
        finish();
        return false;
    }
    wakeevent_ = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    if (driver && std::strcmp(driver, "x11") == 0) {
        onxconnectionlost(lostconnection);
        watchxwindow(win_);
    }

    // Sound when there is an audio device; silence otherwise.
    Mute mute;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = speakerfill;
        want.userdata = &speaker_;
        speaker_.dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (speaker_.dev != 0) {
            speaker_.rate = have.freq;
            audio_ = true;
        } else {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    dirty_ = true;
    stopping_ = false;
    surface_ = nullptr;
    ver_ = 0;
    shownheight_ = 0;
    std::fill(std::begin(baserows_), std::end(baserows_), 0);
    std::fill(std::begin(framerows_), std::end(framerows_), 0);
    syscursor_ = true;
    return true;
}

// On the presenter: everything SDL closed again.
void Window::finish() {
    if (speaker_.dev) {
        SDL_CloseAudioDevice(speaker_.dev);
        speaker_.dev = 0;
        audio_ = false;
        playing_ = false;   // a window opened again starts its new device
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (win_) SDL_DestroyWindow(win_);
    surface_ = nullptr;
    win_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void Window::run() {
    onpresenter = true;
    std::string why;
    bool ok = start(why);
    {
        std::lock_guard<std::mutex> lk(mu_);
        ready_ = true;
        failed_ = !ok;
        why_ = why;
    }
    cv_.notify_all();
    if (!ok) return;
    refresh();
    while (!stopping_) {
        SDL_Event e;
        // The game's wake-ups travel through the window: once another
        // client has destroyed it they are lost, and only the timeout lets
        // the presenter see that it is to stop.
        if (SDL_WaitEventTimeout(&e, 500)) {
            int n = 0;
            do handle(e);
            while (!stopping_ && ++n < 256 && SDL_PollEvent(&e));
        }
        if (held_) {
            putext(static_cast<uint8_t>(held_));
            held_ = 0;
        }
        if (!stopping_) refresh();
    }
    finish();
}

void Window::wake(Wake what, int64_t n) {
    uint32_t type = wakeevent_.load();
    if (type == 0 || type == static_cast<uint32_t>(-1)) return;
    if (what == frame && framewake_.exchange(true)) return;   // one is on its way
    SDL_Event e{};
    e.type = type;
    e.user.code = what;
    e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(n));
    if (SDL_PushEvent(&e) <= 0 && what == frame) framewake_ = false;
}

// The rows of n marked in `marks` from one picture into the next stage's,
// where `onto` marks them in turn.
static void moverows(uint32_t* to, const uint32_t* from, uint8_t* marks, uint8_t* onto, int n) {
    for (int y = 0; y < n; ++y)
        if (marks[y]) {
            std::memcpy(to + static_cast<size_t>(y) * 640, from + static_cast<size_t>(y) * 640, sizeof(uint32_t) * 640);
            marks[y] = 0;
            onto[y] = 1;
        }
}

// Only the rows whose video memory changed are drawn and handed over (and
// the cursor's, where it was and where it is); a new mode or palette
// changes them all.
void Window::present() {
    if (!running_) return;
    int w = 640, h = 400;
    screensize(w, h);
    const int mode = videomode;
    const bool all = mode != gmode_ || h != gheight_ || std::memcmp(gpal_, palreg, sizeof gpal_) != 0;
    gmode_ = mode;
    gheight_ = h;
    std::memcpy(gpal_, palreg, sizeof gpal_);
    int col = -1, row = -1;
    if (mode == 0x03) getcursor(col, row);
    const bool moved = col != gcurcol_ || row != gcurrow_;
    uint8_t rows[400];
    bool any = false;
    for (int y = 0; y < h; ++y) {
        uint8_t mem[320];
        const int n = linesource(y, mem);
        bool redo = all || std::memcmp(mem, gmem_[y], static_cast<size_t>(n)) != 0;
        if (mode == 0x03 && moved && (y / 16 == gcurrow_ || y / 16 == row)) redo = true;
        if (redo) {
            std::memcpy(gmem_[y], mem, static_cast<size_t>(n));
            renderline(y, gframe_ + static_cast<size_t>(y) * 640);
        }
        rows[y] = redo;
        any = any || redo;
    }
    gcurcol_ = col;
    gcurrow_ = row;
    if (mode == 0x03 && row >= 0 && row < 25 && rows[row * 16 + 13]) drawcursor(gframe_);
    const bool ptr = pointervisible();
    bool show;
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (any) {
            moverows(next_, gframe_, rows, nextrows_, h);
            nextheight_ = h;
            nextmode_ = mode;
            ++nextver_;
        }
        show = any || ptr != ptrwant_;
        ptrwant_ = ptr;
    }
    if (show) wake(frame);
}

// On the presenter: the window's size for the game's mouse reads, the last
// picture presented, the pointer, and the window shown again where needed.
void Window::refresh() {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(win_, &ww, &wh);
    SDL_GetWindowSizeInPixels(win_, &pw, &ph);
    bool fresh, ptr;
    {
        std::lock_guard<std::mutex> lk(mu_);
        ww_ = ww;
        wh_ = wh;
        pw_ = pw;
        ph_ = ph;
        fresh = nextver_ != ver_;
        if (fresh) {
            moverows(base_, next_, nextrows_, baserows_, nextheight_);
            height_ = nextheight_;
            // Another mode puts the same point elsewhere in its pixels.
            if (basemode_ != nextmode_) windowpoint(lastwx_, lastwy_, ww, wh, pw, ph, nextmode_, mx_, my_);
            basemode_ = nextmode_;
            ver_ = nextver_;
        }
        ptr = ptrwant_ && basemode_ != 0x03;
    }
    if (fresh || ptr != ptrshown_ || (ptr && (mx_ != ptrx_ || my_ != ptry_))) compose(ptr);
    if (dirty_ || stale_) draw();
}

// The picture with the pointer where the driver shows one: the rows that
// changed, and those under the pointer where it was and where it goes.
void Window::compose(bool ptr) {
    constexpr int arrowrows = static_cast<int>(sizeof arrow / sizeof arrow[0]);
    auto under = [this](int top) {
        for (int y = std::max(top, 0); y < std::min(top + arrowrows, height_); ++y) baserows_[y] = 1;
    };
    if (ptrshown_) under(ptry_);
    ptrshown_ = ptr;
    ptrx_ = mx_;
    ptry_ = my_;
    if (ptr) under(ptry_);
    moverows(frame_, base_, baserows_, framerows_, height_);
    if (ptr) drawpointer(frame_, height_, ptrx_, ptry_);
    stale_ = true;
    // The system cursor stands in wherever the game shows no pointer.
    if (syscursor_ == ptr) {
        SDL_ShowCursor(ptr ? SDL_DISABLE : SDL_ENABLE);
        syscursor_ = !ptr;
    }
}

// Scales the rows of frame_ that changed into the window, each run of them
// on its own; the whole picture after a new size, mode or surface.
void Window::draw() {
    dirty_ = false;
    SDL_Surface* surf = SDL_GetWindowSurface(win_);
    if (!surf || surf->w <= 0 || surf->h <= 0) return;
    Rect d = letterbox(surf->w, surf->h);
    if (d.w <= 0 || d.h <= 0) return;
    bool whole = surf != surface_ || d.x != dst_.x || d.y != dst_.y || d.w != dst_.w || d.h != dst_.h ||
                 height_ != shownheight_;
    surface_ = surf;
    dst_ = d;
    if (!whole && !stale_) {
        SDL_UpdateWindowSurface(win_);   // shown again as it was
        return;
    }
    stale_ = false;
    shownheight_ = height_;
    scaler_.setup(640, height_, d.w, d.h);
    if (SDL_MUSTLOCK(surf) && SDL_LockSurface(surf) != 0) return;
    if (whole) SDL_FillRect(surf, nullptr, SDL_MapRGB(surf->format, 0, 0, 0));
    rects_.clear();
    for (int r0 = 0; r0 < height_;) {
        if (!whole && !framerows_[r0]) {
            ++r0;
            continue;
        }
        int r1 = r0;
        while (r1 + 1 < height_ && (whole || framerows_[r1 + 1])) ++r1;
        std::fill(framerows_ + r0, framerows_ + r1 + 1, 0);
        scaler_.across(frame_, r0, r1);
        int y0 = 0, y1 = d.h - 1;
        if (!whole) scaler_.outrows(r0, r1, y0, y1);
        if (y0 <= y1) {
            putrows(surf, d, y0, y1);
            rects_.push_back(SDL_Rect{d.x, d.y + y0, d.w, y1 - y0 + 1});
        }
        r0 = r1 + 1;
    }
    if (SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
    if (whole) SDL_UpdateWindowSurface(win_);
    else if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(win_, rects_.data(), static_cast<int>(rects_.size()));
}

// Output rows y0..y1 of the scaled picture into the window's pixels.
void Window::putrows(SDL_Surface* surf, const Rect& d, int y0, int y1) {
    auto* pixels = static_cast<uint8_t*>(surf->pixels);
    uint32_t fmt = surf->format->format;
    if (fmt == SDL_PIXELFORMAT_RGB888 || fmt == SDL_PIXELFORMAT_ARGB8888) {
        auto* at = reinterpret_cast<uint32_t*>(pixels + d.y * surf->pitch + d.x * 4);
        scaler_.down(at, static_cast<size_t>(surf->pitch / 4), y0, y1);
    } else {
        scaled_.resize(static_cast<size_t>(d.w) * static_cast<size_t>(d.h));
        scaler_.down(scaled_.data(), static_cast<size_t>(d.w), y0, y1);
        SDL_ConvertPixels(d.w, y1 - y0 + 1, SDL_PIXELFORMAT_RGB888, scaled_.data() + static_cast<size_t>(y0) * d.w,
                          d.w * 4, fmt, pixels + (d.y + y0) * surf->pitch + d.x * surf->format->BytesPerPixel,
                          surf->pitch);
    }
}

// On the presenter: where the pointer is drawn, and where the game will read it.
void Window::pointerat(int wx, int wy) {
    // The window surface may have been freed by a resize since the last
    // picture: ask the window, never the surface.
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(win_, &ww, &wh);
    SDL_GetWindowSizeInPixels(win_, &pw, &ph);
    windowpoint(wx, wy, ww, wh, pw, ph, basemode_, mx_, my_);
    std::lock_guard<std::mutex> lk(mu_);
    lastwx_ = wx;
    lastwy_ = wy;
    ww_ = ww;
    wh_ = wh;
    pw_ = pw;
    ph_ = ph;
    ++inputs_;
}

void Window::putkey(uint8_t code) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        keyq_.push_back(code);
        ++inputs_;
        if (code == 3) urgent_ = true;
    }
    cv_.notify_all();
}

void Window::putext(uint8_t scan) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        keyq_.push_back(static_cast<uint16_t>(0x100 | scan));
        ++inputs_;
    }
    cv_.notify_all();
}

// The keypad keys that are digits with Num Lock on and cursor keys without.
static bool keypadcursor(int scancode) {
    return (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) || scancode == SDL_SCANCODE_KP_PERIOD;
}

void Window::send(const Keycodes& kc) {
    if (kc.n == 1) putkey(kc.code[0]);
    else if (kc.n == 2) putext(kc.code[1]);
}

static int buttonbit(int b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

void Window::handle(const SDL_Event& e) {
    if (held_ && e.type != SDL_TEXTINPUT) {
        putext(static_cast<uint8_t>(held_));
        held_ = 0;
    }
    if (e.type == wakeevent_.load()) {
        if (e.user.code == frame) {
            framewake_ = false;
        } else if (e.user.code == sync) {
            {
                std::lock_guard<std::mutex> lk(mu_);
                ack_ = static_cast<int64_t>(reinterpret_cast<intptr_t>(e.user.data1));
            }
            cv_.notify_all();
        } else if (e.user.code == stop) {
            stopping_ = true;
        } else if (e.user.code == grab) {
            refresh();
            grabsurface(static_cast<int64_t>(reinterpret_cast<intptr_t>(e.user.data1)));
        }
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        // The game ends at its next pump: it owns what must be put away.
        {
            std::lock_guard<std::mutex> lk(mu_);
            closed_ = true;
            urgent_ = true;
            ++inputs_;
        }
        cv_.notify_all();
        break;
    case SDL_SYSWMEVENT:
        // Destroyed by another client: the window is gone as after a close.
        if (xwindowdestroyed(e.syswm.msg)) {
            SDL_Event q{};
            q.type = SDL_QUIT;
            handle(q);
        }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            SDL_Event q{};
            q.type = SDL_QUIT;
            handle(q);
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_RESTORED)
            dirty_ = true;
        // A new size means a new surface, which may reuse the old address:
        // forget the old one so the next picture is drawn whole.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
            surface_ = nullptr;
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& k = e.key.keysym;
        if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) {
            if (!e.key.repeat) {
                bool full = (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                SDL_SetWindowFullscreen(win_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                dirty_ = true;
            }
            break;
        }
        Keycodes kc;
        swallow_ = false;
        if (windowkey(k.scancode, k.sym, k.mod, kc)) {
            if (kc.n == 2 && keypadcursor(k.scancode)) {
                held_ = kc.code[1];
            } else {
                send(kc);
                // A control key already gave its code; text that some
                // systems send along with it would type the letter too.
                swallow_ = kc.n == 1 && kc.code[0] < 32 && (k.mod & KMOD_CTRL);
            }
        }
        break;
    }
    case SDL_TEXTINPUT: {
        held_ = 0;   // Num Lock is on: the digit comes as text
        if (swallow_) {
            swallow_ = false;
            break;
        }
        // UTF-8 characters to the PC's own codes; what it lacks is dropped.
        const auto* s = reinterpret_cast<const uint8_t*>(e.text.text);
        int len = static_cast<int>(std::strlen(e.text.text));
        for (int i = 0; i < len;) {
            Keycodes kc;
            int used = keydecode(s + i, len - i, false, kc);
            if (used <= 0) break;
            i += used;
            if (kc.n == 1 && kc.code[0] >= 32 && kc.code[0] != 127) putkey(kc.code[0]);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        pointerat(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN: {
        pointerat(e.button.x, e.button.y);
        std::lock_guard<std::mutex> lk(mu_);
        buttons_ |= buttonbit(e.button.button);
        latch_.press(buttonbit(e.button.button), nowms(), e.button.x, e.button.y);
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        pointerat(e.button.x, e.button.y);
        std::lock_guard<std::mutex> lk(mu_);
        buttons_ &= ~buttonbit(e.button.button);
        break;
    }
    default:
        break;
    }
}

void Window::pump(int timeoutms) {
    if (!running_) return;
    bool ptr = pointervisible();
    bool show = false;
    int64_t req;
    {
        std::lock_guard<std::mutex> lk(mu_);
        show = ptr != ptrwant_;
        ptrwant_ = ptr;
        req = ++syncreq_;
    }
    if (show) wake(frame);
    // A pump that may not wait takes whatever happened before it, once the
    // presenter has come to this mark (bounded, should it be stuck in the
    // system). One that waits is woken by whatever comes, and leaves the
    // presenter asleep when nothing does.
    if (timeoutms <= 0) wake(sync, req);
    std::vector<uint16_t> keys;
    bool closed, lost;
    {
        std::unique_lock<std::mutex> lk(mu_);
        if (timeoutms <= 0) {
            cv_.wait_for(lk, std::chrono::milliseconds(200), [&] { return ack_ >= req || lost_; });
        } else if (keyq_.empty() && !closed_ && !lost_) {
            const uint64_t seen = inputs_;
            cv_.wait_for(lk, std::chrono::milliseconds(timeoutms),
                         [&] { return inputs_ != seen || closed_ || lost_; });
        }
        urgent_ = false;
        keys.assign(keyq_.begin(), keyq_.end());
        keyq_.clear();
        closed = closed_;
        lost = lost_;
    }
    for (uint16_t k : keys) {
        if (k & 0x100) pushext(static_cast<uint8_t>(k));
        else pushkey(static_cast<uint8_t>(k));
    }
    if (lost) {
        std::fputs("kestrix: the connection to the display was lost\n", stderr);
        quit(1);
    }
    if (closed) quit(0);
    if (audio_ && playing_ && speaker_.divisor.load() == 0 && nowms() - silentsince_ > 2000) {
        SDL_PauseAudioDevice(speaker_.dev, 1);
        playing_ = false;
    }
}

int64_t Window::nowms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Window::tone(int divisor) {
    if (!audio_) return;
    if (divisor < 0) divisor = 0;
    speaker_.divisor.store(divisor);
    if (divisor == 0) {
        silentsince_ = nowms();
    } else if (!playing_) {
        SDL_PauseAudioDevice(speaker_.dev, 0);
        playing_ = true;
    }
}

void Window::mousestate(int& buttons, int& x, int& y) {
    std::lock_guard<std::mutex> lk(mu_);
    bool atpress = false;
    buttons = latch_.take(buttons_, nowms(), atpress);
    // A quick click is reported where it was made; the mode is the game's
    // own, which may have changed since the pointer last moved.
    windowpoint(atpress ? latch_.wx : lastwx_, atpress ? latch_.wy : lastwy_, ww_, wh_, pw_, ph_, videomode, x, y);
}

// Inside the X library: the display is gone, and the library ends the
// program once this returns. On the presenter it never returns, and the
// game ends at its next pump; on the game's thread (waking the presenter
// goes through X) the game ends here.
void Window::connectionlost() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        lost_ = true;
        urgent_ = true;
        ++inputs_;
    }
    cv_.notify_all();
    if (!onpresenter) {
        std::fputs("kestrix: the connection to the display was lost\n", stderr);
        quit(1);
    }
    for (;;) pause();
}

// On the presenter: the window's pixels as they are now.
void Window::grabsurface(int64_t req) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    SDL_Surface* surf = SDL_GetWindowSurface(win_);
    if (surf && (!SDL_MUSTLOCK(surf) || SDL_LockSurface(surf) == 0)) {
        w = surf->w;
        h = surf->h;
        px.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        SDL_ConvertPixels(w, h, surf->format->format, surf->pixels, surf->pitch, SDL_PIXELFORMAT_RGB888, px.data(),
                          w * 4);
        if (SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
    }
    {
        std::lock_guard<std::mutex> lk(mu_);
        grab_.swap(px);
        grabw_ = w;
        grabh_ = h;
        grabbed_ = req;
    }
    cv_.notify_all();
}

bool Window::shown(std::vector<uint32_t>& out, int& w, int& h) {
    if (!running_) return false;
    int64_t req;
    {
        std::lock_guard<std::mutex> lk(mu_);
        req = ++grabreq_;
    }
    wake(grab, req);
    std::unique_lock<std::mutex> lk(mu_);
    if (!cv_.wait_for(lk, std::chrono::seconds(2), [&] { return grabbed_ >= req; })) return false;
    out = grab_;
    w = grabw_;
    h = grabh_;
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return w > 0 && h > 0;
}

void Window::shutdown() {
    if (!thread_) return;
    running_ = false;
    if (onpresenter) {   // the program ends from here: put SDL away, no join
        finish();
        return;
    }
    bool lost;
    {
        std::lock_guard<std::mutex> lk(mu_);
        lost = lost_;
    }
    if (lost) {
        thread_->detach();   // held in the X library for good
    } else {
        wake(stop);
        thread_->join();
    }
    delete thread_;
    thread_ = nullptr;
    wakeevent_ = 0;
}

}  // namespace

Backend* openwindow(std::string& why) {
    // Never destroyed: the presenter may still be running when the program
    // ends from another thread.
    static Window* window = new Window;
    if (!window->open(why)) return nullptr;
    return window;
}

bool windowshown(std::vector<uint32_t>& out, int& w, int& h) {
    return thewindow && thewindow->shown(out, w, h);
}

}  // namespace pc
