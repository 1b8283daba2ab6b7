/*
 * Turns the raw bytes of a session into commands in two steps: gtpsplit finds where the first line
 * ends, and gtpparse cuts that line into id, name and arguments. A line that outgrows the limit
 * goes piece by piece through GtpOverlong instead, which applies the same rules for comments,
 * blanks and control characters so that its error can still carry the id.
 */
#include "game/gtpparse.h"

namespace kx {

GtpSplit gtpsplit(std::string_view buf, std::size_t& len) {
    // The LF counts towards the limit: one at index 4095 still ends a line of 4095 bytes, while
    // 4096 bytes without one are too long.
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

GtpLine gtpparse(std::string_view line, GtpCommand& cmd) {
    cmd = GtpCommand{};

    // Words of the line before any comment; control characters vanish and a
    // tab separates like a space. Any other byte is part of a word, so what
    // is not text ends up in an unknown command or a bad argument.
    std::vector<std::string> words;
    std::string word;
    for (char ch : line) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '#') break;
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is cleared before the next word.
            word.clear();
            continue;
        }
        if (c < 0x20 || c == 0x7F) continue;
        word.push_back(ch);
    }
    if (!word.empty()) words.push_back(std::move(word));
    if (words.empty()) return GtpLine::Blank;

    // A number alone, such as "12", is still a command: first becomes 1, the name stays empty and
    // there are no arguments.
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

void GtpOverlong::feed(std::string_view bytes) {
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (comment_) return;
        if (c == '#') {
            comment_ = true;
            return;
        }
        if (c == ' ' || c == '\t') {
            inword_ = false;
            continue;
        }
        if (c < 0x20 || c == 0x7F) continue;
        // inword_ outlives the call, so a word cut in two by the pieces is counted once.
        if (!inword_) {
            inword_ = true;
            ++words_;
        }
        // One byte more than kIdMax is kept, so that a size of 33 tells answer() that the word was
        // too long.
        if (words_ == 1 && first_.size() <= kIdMax) first_.push_back(ch);
    }
}

std::string GtpOverlong::answer() const {
    bool id = !first_.empty() && first_.size() <= kIdMax;
    for (char c : first_) id = id && c >= '0' && c <= '9';
    return "?" + (id ? first_ : std::string()) + " line too long\n\n";
}

}  // namespace kx
