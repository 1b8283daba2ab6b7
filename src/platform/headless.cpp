/*
 * Plays a script of keys and mouse steps against a simulated clock, with no real waiting. Calls
 * such as key and mouse queue events, and pump, which the program's waits go through, moves the
 * clock on and hands over at most one event from the front of the queue. Tones are logged with
 * their start and end times. The free function screenshot renders the current screen and writes it
 * as a PNG through libpng.
 */
#include "platform/headless.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace pc {

Headless::Headless() { setbackend(this); }

Headless::~Headless() {
    // Steps down only if still current, so a backend set later stays in place.
    if (backend() == this) setbackend(nullptr);
}

void Headless::key(uint8_t code, int64_t atms) { script.push_back({Event::plain, code, 0, 0, 0, atms}); }

void Headless::ext(uint8_t scan, int64_t atms) { script.push_back({Event::extended, scan, 0, 0, 0, atms}); }

void Headless::type(const std::string& text) {
    for (unsigned char c : text) key(c);
}

void Headless::mouse(int buttons, int x, int y, int64_t atms) {
    script.push_back({Event::mousestep, 0, buttons, x, y, atms});
}

// Sets due to the time the event may happen. A time of 0 or more is absolute; a negative one means
// "gap" after the last event, and then a key also waits until the key queue is empty.
bool Headless::deliverable(const Event& e, int64_t& due) const {
    if (e.at >= 0) {
        due = e.at;
        return true;
    }
    // A person types the next key once the program has taken the last one.
    if (e.kind != Event::mousestep && keyswaiting() > 0) return false;
    due = lastevent + gap;
    return true;
}

void Headless::pump(int timeoutms) {
    int64_t deadline = clock + std::max(timeoutms, 0);
    if (script.empty()) {
        clock = deadline;
        // The script has run out and the program is still waiting, so the exception ends a run
        // that would otherwise wait forever.
        if (clock - lastevent > idlelimit) throw ScriptEnd();
        return;
    }
    const Event& e = script.front();
    int64_t due;
    // Only the front event is looked at, so a later one never overtakes it. The wait then passes
    // in full.
    if (!deliverable(e, due) || due > deadline) {
        clock = deadline;
        return;
    }
    // The clock jumps to the event but never back: one due at 500 when the clock reads 800 is
    // delivered at 800.
    clock = std::max(clock, due);
    switch (e.kind) {
    case Event::plain: pushkey(static_cast<uint8_t>(e.code)); break;
    case Event::extended: pushext(static_cast<uint8_t>(e.code)); break;
    case Event::mousestep:
        mbuttons = e.buttons;
        mx = e.x;
        my = e.y;
        break;
    }
    lastevent = clock;
    // Must come last, as e refers to the front element.
    script.pop_front();
}

void Headless::tone(int divisor) {
    // An endms below 0 marks the tone still sounding. A new tone ends it, and divisor 0 ends it
    // without starting another.
    if (!log.empty() && log.back().endms < 0) log.back().endms = static_cast<int32_t>(clock);
    if (divisor) log.push_back({static_cast<int32_t>(clock), -1, divisor});
}

void Headless::mousestate(int& buttons, int& x, int& y) {
    buttons = mbuttons;
    x = mx;
    y = my;
}

bool Headless::screenshot(const std::string& path) const { return pc::screenshot(path); }

bool screenshot(const std::string& path) {
    int w, h;
    screensize(w, h);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    renderscreen(pixels.data());
    std::vector<png_byte> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and the casts
        // keep the low byte: 0x123456 becomes 0x12, 0x34, 0x56.
        rgb[i * 3] = static_cast<png_byte>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<png_byte>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<png_byte>(pixels[i]);
    }

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    std::vector<png_bytep> rowptrs(h);
    for (int y = 0; y < h; ++y) rowptrs[y] = &rgb[static_cast<size_t>(y) * w * 3];
    // libpng reports errors by jumping back here, from any call below. rowptrs is built before
    // this point, so the jump skips no construction and the vectors are freed on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rowptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose flushes the last buffered bytes, so a write that fails only then still gives false.
    return std::fclose(f) == 0;
}

}  // namespace pc
