// Reading and splitting Go Text Protocol command lines. Pure functions over
// bytes, no game state, so that they can be driven by anything (a fuzzer too).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The longest command line taken, LF included. Real commands are a few dozen
// bytes; anything longer is not a controller talking to us.
constexpr std::size_t kGtpMaxLine = 4096;

enum class GtpSplit {
    Line,      // a whole line: its length (without the LF) in len, LF at buf[len]
    Partial,   // no LF yet and room for more: read on
    TooLong,   // no LF within kGtpMaxLine bytes
};

// Looks for the end of the first line of buf.
GtpSplit gtpsplit(std::string_view buf, std::size_t& len);

struct GtpCommand {
    std::string id;                 // digits as sent, empty when none
    std::string name;               // as sent (commands are case sensitive)
    std::vector<std::string> args;
};

enum class GtpLine {
    Command,   // cmd is filled in
    Blank,     // empty, white space or a comment only: no response is due
};

// A line too long to take (no LF within kGtpMaxLine bytes), fed to this as
// it comes, in pieces, up to its LF: it gets an error answer with the id,
// if its first word is one, unless it held no word before a comment (a
// blank line, which gets none). Nothing of it is kept but its id.
class GtpOverlong {
public:
    void feed(std::string_view bytes);
    bool answered() const { return words_ > 0; }
    std::string answer() const;   // "?ID line too long" and the empty line

private:
    static constexpr std::size_t kIdMax = 32;   // longer digits are no id worth repeating
    std::string first_;        // the first word, as far as kIdMax + 1 bytes
    int words_ = 0;
    bool inword_ = false, comment_ = false;
};

// Preprocesses one line (without its LF) as the protocol asks: control
// characters other than HT dropped (NUL and CR too), HT made a space, '#'
// starts a comment (whatever bytes follow), then splits it into an optional numeric id, the command and its arguments.
GtpLine gtpparse(std::string_view line, GtpCommand& cmd);

}  // namespace kx
