#include "game/gtpparse.h"

namespace kx {

GtpSplit gtpsplit(std::string_view buf, std::size_t& len) {
    std::size_t limit = buf.size() < kGtpMaxLine ? buf.size() : kGtpMaxLine;
    for (std::size_t i = 0; i < limit; i++) {
        if (buf[i] == '\n') {
            len = i;
            return GtpSplit::Line;
        }
    }
    len = 0;
    return buf.size() >= kGtpMaxLine ? GtpSplit::TooLong : GtpSplit::Partial;
}

// Well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
static bool istext(std::string_view s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        if (c < 0x80) { i++; continue; }
        int more;
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c == 0xE0) { more = 2; lo = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEC) more = 2;
        else if (c == 0xED) { more = 2; hi = 0x9F; }
        else if (c >= 0xEE && c <= 0xEF) more = 2;
        else if (c == 0xF0) { more = 3; lo = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) more = 3;
        else if (c == 0xF4) { more = 3; hi = 0x8F; }
        else return false;
        if (n - i <= static_cast<std::size_t>(more)) return false;
        for (int k = 1; k <= more; k++) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if (d < lo || d > hi) return false;
            lo = 0x80;
            hi = 0xBF;
        }
        i += more + 1;
    }
    return true;
}

GtpLine gtpparse(std::string_view line, GtpCommand& cmd) {
    cmd = GtpCommand{};
    if (!istext(line)) return GtpLine::Junk;

    // Words of the line before any comment; control characters vanish and a
    // tab separates like a space.
    std::vector<std::string> words;
    std::string word;
    for (char ch : line) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '#') break;
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
            continue;
        }
        if (c < 0x20 || c == 0x7F) continue;
        word.push_back(ch);
    }
    if (!word.empty()) words.push_back(std::move(word));
    if (words.empty()) return GtpLine::Blank;

    std::size_t first = 0;
    bool digits = true;
    for (char c : words[0]) {
        if (c < '0' || c > '9') { digits = false; break; }
    }
    if (digits) {
        cmd.id = words[0];
        first = 1;
    }
    if (first < words.size()) cmd.name = words[first];
    for (std::size_t i = first + 1; i < words.size(); i++) cmd.args.push_back(words[i]);
    return GtpLine::Command;
}

}  // namespace kx
