// Bytes as a controller might send them to `kestrix --gtp`: split into lines,
// parsed and carried out on the game. Every answer must be one well-formed
// response, and the game must stay sound whatever comes.
#include <cstring>
#include <string>
#include <string_view>

#include "targets.h"
#include "engine/search.h"
#include "game/gtp.h"
#include "game/gtpparse.h"
#include "rules/board.h"
#include "rules/record.h"

namespace {

void check(const std::string& r) {
    if (r.size() < 3 || (r[0] != '=' && r[0] != '?')) fuzz::broken("answer is not = or ?");
    if (r.compare(r.size() - 2, 2, "\n\n") != 0) fuzz::broken("answer does not end with a blank line");
    if (r.find("\n\n") != r.size() - 2) fuzz::broken("blank line inside an answer");
}

void checkgame() {
    if (kx::boardx < 4 || kx::boardx > kx::kMaxSize || kx::boardy != kx::boardx ||
        kx::bmult != kx::boardx + 2)
        fuzz::broken("board size");
    if (kx::ccolor != 1 && kx::ccolor != 2) fuzz::broken("side to move");
    if (kx::ngame < 0 || kx::ngame >= kx::kRecordSize) fuzz::broken("record length");
    for (int y = 0; y <= kx::boardy + 1; y++) {
        for (int x = 0; x <= kx::boardx + 1; x++) {
            int16_t v = kx::board[y * kx::bmult + x];
            bool ring = x == 0 || y == 0 || x == kx::boardx + 1 || y == kx::boardy + 1;
            if (ring ? v != -4 : (v != 0 && v != 1 && v != 2 && v != -4)) fuzz::broken("square code");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietmachine();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    bool quit = false;
    kx::GtpCommand boardsize;
    boardsize.name = "boardsize";
    boardsize.args = {"8"};
    kx::gtpcommand(boardsize, quit);
    while (!in.empty() && !quit) {
        std::size_t len;
        kx::GtpSplit s = kx::gtpsplit(in, len);
        if (s != kx::GtpSplit::Line) {
            if (s == kx::GtpSplit::Partial && len != 0) fuzz::broken("partial line with a length");
            break;
        }
        if (len > in.size() || in[len] != '\n') fuzz::broken("line end");
        kx::GtpCommand cmd;
        kx::GtpLine kind = kx::gtpparse(in.substr(0, len), cmd);
        in.remove_prefix(len + 1);
        if (kind == kx::GtpLine::Junk) break;
        if (kind == kx::GtpLine::Blank) continue;
        if (cmd.name.empty() && cmd.id.empty()) fuzz::broken("command without a name or id");
        // The computer thinks only at a small fixed strength here, so that
        // no input can make one run take long.
        if (cmd.name == "kestrix-time" || cmd.name == "time_settings" || cmd.name == "time_left") continue;
        kx::timepermove = 0;
        if (kx::iqcutoff > 20) kx::iqcutoff = 20;
        check(kx::gtpcommand(cmd, quit));
        checkgame();
    }
    return 0;
}
