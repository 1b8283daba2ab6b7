#include "webpc.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/place.h"
#include "state/board.h"
#include "ui/display.h"
#include "ui/draw.h"

// The JavaScript half lives in worker.js (the module's pre-js).
// rects: n rectangles (x, y, w, h) of rgba that changed since the last frame.
EM_JS(void, kxjs_frame,
      (const uint8_t* rgba, int w, int h, int mode, int col, int row, int fg, const char* text, const int* rects,
       int n),
      { kxFrame(rgba, w, h, mode, col, row, fg, text, rects, n); });
EM_JS(void, kxjs_pointer, (int visible), { kxPost({t : 'pointer', on : visible != 0}); });
EM_JS(void, kxjs_tone, (int divisor), { kxPost({t : 'tone', d : divisor}); });
EM_JS(void, kxjs_end, (int status), { kxPost({t : 'end', status : status}); });
// Where the game now waits, and where its board is (in the mode's pixels,
// w 0 when none is shown), for the page's on-screen keys and board zoom.
EM_JS(void, kxjs_place, (const char* place, const char* keys, int arg, int bx, int by, int bw, int bh, int n), {
    kxPost({t : 'place', place : UTF8ToString(place), keys : UTF8ToString(keys), arg : arg,
            board : bw > 0 ? {x : bx, y : by, w : bw, h : bh, n : n} : null});
});
// Printed bytes as they are (the PC character set), as the native file has them.
EM_JS(void, kxjs_printed, (const char* text, int len), {
    var data = HEAPU8.slice(text, text + len);
    kxPost({t : 'printed', data : data.buffer}, [data.buffer]);
});
// The next input event into out[0..3]; 0 when there is none.
EM_JS(int, kxjs_event, (int* out), {
    var e = kxQueue.shift();
    if (!e) return 0;
    for (var i = 0; i < 4; i++) HEAP32[(out >> 2) + i] = e[i] | 0;
    return 1;
});
EM_JS(int, kxjs_pending, (), { return kxQueue.length; });
// The kind and button of the next event, without taking it (0 when none).
EM_JS(int, kxjs_peek, (), { return kxQueue.length ? kxQueue[0][0] * 256 + kxQueue[0][1] : 0; });
// 1 when a press of one of buttons b comes after the next event.
EM_JS(int, kxjs_pressedlater, (int b), {
    for (var i = 1; i < kxQueue.length; i++)
        if (kxQueue[i][0] == 4 && (kxQueue[i][1] & b)) return 1;
    return 0;
});
// Sleeps until a message comes or ms have passed; 0 just lets the Worker's
// event loop run once.
EM_ASYNC_JS(void, kxjs_wait, (int ms), { await kxWait(ms); });
// Writes the folder to IndexedDB; 1 when the browser kept it.
EM_ASYNC_JS(int, kxjs_store, (const char* name), { return await kxStore(UTF8ToString(name)); });

namespace pc {

namespace {

// Event kinds, as worker.js queues them.
enum { evkey = 1, evext = 2, evmove = 3, evdown = 4, evup = 5, evrelease = 6 };

class Web final : public Backend {
public:
    void present() override;
    void pump(int timeoutms) override;
    int64_t nowms() override { return static_cast<int64_t>(emscripten_get_now()); }
    void tone(int divisor) override { kxjs_tone(divisor); }
    void mousestate(int& buttons, int& x, int& y) override;
    bool haspointer() override { return true; }
    bool hasgraphics() override { return true; }
    void shutdown() override { kxjs_end(0); }

private:
    void handle(const int* e);
    void tellplace();
    void at(int fx, int fy, int& x, int& y) const;
    int changes(int w, int h);

    uint32_t rgba_[640 * 400];
    // The frame the page has, and what changed since: one rectangle a band
    // of rows at most, so a blinking cursor or the title's border sends a
    // few small pieces, not the whole picture.
    static constexpr int band = 16;
    uint32_t sent_[640 * 400];
    int sentw_ = 0, senth_ = 0;
    int rects_[4 * (400 / band)];
    int ptrshown_ = -1;
    // The pointer as fractions of the picture (1/65536), mapped to the
    // mode's coordinates when the game asks, as the mode may have changed.
    int fx_ = 0, fy_ = 0;
    int buttons_ = 0;
    // Presses between two polls: a click let go before the next poll still
    // counts once, where it was made, unless it is older than keepms (made
    // while the program was busy), as in the window.
    static constexpr int64_t keepms = 250;
    int latched_ = 0;
    int64_t latchat_ = 0;
    int lfx_ = 0, lfy_ = 0;
    // What the page was last told of the place.
    struct Told {
        int place = -1, arg = 0, bx = 0, by = 0, bw = 0, bh = 0, n = 0;
        std::string keys;
        bool operator==(const Told&) const = default;
    } told_;
};

const char* placename(pc::Place p) {
    switch (p) {
    case Place::start: return "start";
    case Place::title: return "title";
    case Place::game: return "game";
    case Place::think: return "think";
    case Place::autoplay: return "autoplay";
    case Place::menu: return "menu";
    case Place::name: return "name";
    case Place::text: return "text";
    case Place::space: return "space";
    case Place::shown: return "shown";
    case Place::replay: return "replay";
    case Place::yesno: return "yesno";
    case Place::choice: return "choice";
    case Place::toggle: return "toggle";
    case Place::none: break;
    }
    return "none";
}

// The places whose screen is the board with the status column beside it.
bool boardshown(pc::Place p) {
    switch (p) {
    case Place::game:
    case Place::think:
    case Place::autoplay:
    case Place::menu:
    case Place::name:
    case Place::shown:
    case Place::replay:
    case Place::yesno: return true;
    default: return false;
    }
}

void Web::tellplace() {
    Told now;
    const Place p = placenow();
    now.place = static_cast<int>(p);
    now.keys = placekeys();
    now.arg = placearg();
    // Only a graphics screen has a board to point at (text mode has no mouse).
    if (boardshown(p) && kx::xgamode >= 0 && videomode != 0x03) {
        now.bx = 8 * kx::topx;
        now.by = kx::topy;
        now.bw = 8 * kx::charx * kx::boardx;
        now.bh = kx::chary * kx::boardy;
        now.n = kx::boardx;
    }
    if (now == told_) return;
    told_ = now;
    kxjs_place(placename(p), now.keys.c_str(), now.arg, now.bx, now.by, now.bw, now.bh, now.n);
}

void Web::present() {
    int w = 640, h = 400;
    screensize(w, h);
    static uint32_t rgb[640 * 400];
    renderscreen(rgb);
    // 0x00RRGGBB to the bytes R, G, B, A of ImageData.
    for (int i = 0; i < w * h; ++i) {
        uint32_t p = rgb[i];
        rgba_[i] = 0xFF000000u | (p & 0x00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
    // The text cursor goes along for the page to draw, as the window does.
    int col = -1, row = -1, fg = 0;
    if (videomode == 0x03) {
        getcursor(col, row);
        if (col >= 0 && col < 80 && row >= 0 && row < 25) fg = static_cast<int>(egargb(palreg[b800[(row * 80 + col) * 2 + 1] & 15]));
        else col = row = -1;
    }
    // The characters on the screen, for the page's tests and readers.
    static char text[25 * 80 + 1];
    for (int r = 0; r < 25; ++r) {
        std::string line = textrow(r);
        for (int c = 0; c < 80; ++c) {
            char ch = c < static_cast<int>(line.size()) ? line[c] : ' ';
            text[r * 80 + c] = ch ? ch : ' ';
        }
    }
    text[25 * 80] = 0;
    const int n = changes(w, h);
    kxjs_frame(reinterpret_cast<const uint8_t*>(rgba_), w, h, videomode, col, row, fg, text, rects_, n);
}

int Web::changes(int w, int h) {
    int n = 0;
    if (w != sentw_ || h != senth_) {
        rects_[0] = rects_[1] = 0;
        rects_[2] = w;
        rects_[3] = h;
        n = 1;
    } else {
        for (int y0 = 0; y0 < h; y0 += band) {
            const int y1 = y0 + band < h ? y0 + band : h;
            int x0 = w, x1 = 0;
            for (int y = y0; y < y1; ++y) {
                const uint32_t* a = rgba_ + y * w;
                const uint32_t* b = sent_ + y * w;
                int l = 0, r = w;
                while (l < r && a[l] == b[l]) ++l;
                if (l == r) continue;
                while (a[r - 1] == b[r - 1]) --r;
                if (l < x0) x0 = l;
                if (r > x1) x1 = r;
            }
            if (x0 >= x1) continue;
            int* rc = rects_ + 4 * n++;
            rc[0] = x0;
            rc[1] = y0;
            rc[2] = x1 - x0;
            rc[3] = y1 - y0;
        }
    }
    std::memcpy(sent_, rgba_, sizeof(uint32_t) * static_cast<size_t>(w) * h);
    sentw_ = w;
    senth_ = h;
    return n;
}

void Web::handle(const int* e) {
    switch (e[0]) {
    case evkey: pushkey(static_cast<uint8_t>(e[1])); break;
    case evext: pushext(static_cast<uint8_t>(e[1])); break;
    case evmove:
        fx_ = e[1];
        fy_ = e[2];
        break;
    case evdown: {
        fx_ = e[2];
        fy_ = e[3];
        buttons_ |= e[1];
        int64_t now = nowms();
        if (latched_ == 0 || now - latchat_ > keepms) {
            latched_ = 0;
            latchat_ = now;
            lfx_ = fx_;
            lfy_ = fy_;
        }
        latched_ |= e[1];
        break;
    }
    case evup:
        fx_ = e[2];
        fy_ = e[3];
        buttons_ &= ~e[1];
        break;
    case evrelease: buttons_ = 0; break;
    default: break;
    }
}

void Web::pump(int timeoutms) {
    int e[4];
    // Input that came while the game computed is taken first; a wait only
    // when there was none.
    if (kxjs_pending() == 0) kxjs_wait(timeoutms);
    // A button let go where it was just moved to is let go at the next
    // pump: the game sees it held there first, as the menu needs to pick
    // the item under a finger that was lifted at once. Not when it is
    // pressed again later in the queue: clicks made while the game was busy
    // would then come one a pump, and the keys behind them with them.
    bool moved = false;
    for (int n = 0; n < 512; ++n) {
        const int next = kxjs_peek();
        if (next / 256 == evup && moved && (buttons_ & next % 256) && !kxjs_pressedlater(next % 256)) break;
        if (!kxjs_event(e)) break;
        if (e[0] == evmove) moved = true;
        handle(e);
    }
    int ptr = pointervisible() && videomode != 0x03 ? 1 : 0;
    if (ptr != ptrshown_) {
        ptrshown_ = ptr;
        kxjs_pointer(ptr);
    }
    tellplace();
}

void Web::at(int fx, int fy, int& x, int& y) const {
    int h = videomode == 0x10 ? 350 : 200;
    x = static_cast<int>(static_cast<int64_t>(fx) * 640 >> 16);
    y = static_cast<int>(static_cast<int64_t>(fy) * h >> 16);
    x = x < 0 ? 0 : x > 639 ? 639 : x;
    y = y < 0 ? 0 : y > h - 1 ? h - 1 : y;
    if (videomode == 0x03) {
        x &= ~7;
        y &= ~7;
    }
}

void Web::mousestate(int& buttons, int& x, int& y) {
    int64_t now = nowms();
    int quick = latched_ & ~buttons_;
    if (quick && now - latchat_ > keepms) quick = 0;
    latched_ = 0;
    buttons = buttons_ | quick;
    if (quick) at(lfx_, lfy_, x, y);
    else at(fx_, fy_, x, y);
}

bool readwhole(const char* name, std::vector<char>& out) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

}  // namespace

Backend* openweb() {
    static Web web;
    return &web;
}

// A save is done when the browser has stored it: the file replaces the old
// one and the folder goes to IndexedDB. Refused there (full, denied), the
// old file comes back, so the store and the folder stay as they were.
int webrename(const char* from, const char* to) {
    std::vector<char> old;
    struct stat st;
    const bool had = ::stat(to, &st) == 0 && S_ISREG(st.st_mode) && readwhole(to, old);
    if (std::rename(from, to) != 0) return -1;
    if (kxjs_store(to)) return 0;
    if (had) {
        FILE* f = std::fopen(to, "wb");
        if (f) {
            std::fwrite(old.data(), 1, old.size(), f);
            std::fclose(f);
        }
    } else {
        ::unlink(to);
    }
    return -1;
}

void webprinted(const std::string& text) { kxjs_printed(text.data(), static_cast<int>(text.size())); }

}  // namespace pc
