#include "game/gtp.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "engine/search.h"
#include "engine/book.h"
#include "engine/timing.h"
#include "game/computer.h"
#include "game/panel.h"
#include "game/start.h"
#include "platform/pc.h"
#include "platform/quiet.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"

namespace kx {

namespace {

// ---------------------------------------------------------------- the game

// Whether colour has a legal move on the board as it stands.
bool hasmove(int colour) {
    int16_t keepc = ccolor, keepo = opcolor;
    bool found = false;
    ccolor = static_cast<int16_t>(colour);
    for (int y = 1; y <= boardy && !found; y++) {
        for (int x = 1; x <= boardx && !found; x++) {
            int p = y * bmult + x;
            if (board[p] != 0) continue;
            cxpos = static_cast<int16_t>(x);
            cypos = static_cast<int16_t>(y);
            tpos = static_cast<int16_t>(p);
            execmove = 0;
            fevalpos();
            found = islegal != 0;
        }
    }
    ccolor = keepc;
    opcolor = keepo;
    return found;
}

bool legalat(int colour, int x, int y) {
    int p = y * bmult + x;
    if (board[p] != 0) return false;
    int16_t keepc = ccolor, keepo = opcolor;
    ccolor = static_cast<int16_t>(colour);
    cxpos = static_cast<int16_t>(x);
    cypos = static_cast<int16_t>(y);
    tpos = static_cast<int16_t>(p);
    execmove = 0;
    fevalpos();
    bool ok = islegal != 0;
    ccolor = keepc;
    opcolor = keepo;
    return ok;
}

void count(int& white, int& black, int& empty) {
    white = black = empty = 0;
    for (int y = 1; y <= boardy; y++) {
        for (int x = 1; x <= boardx; x++) {
            int16_t s = board[y * bmult + x];
            if (s == 1) white++;
            else if (s == 2) black++;
            else if (s == 0) empty++;
        }
    }
}

// The game is over when the board is full or neither side can move (which
// covers a wipe-out): passes need not have been recorded for it.
bool finished() {
    int w, b, e;
    count(w, b, e);
    if (w + b >= nempty || e == 0) return true;
    return !hasmove(ccolor) && !hasmove(3 - ccolor);
}

bool roomfor(int entries) { return ngame + entries < kRecordSize; }

void recordpass() {
    npass++;
    putpass();
    ccolor = static_cast<int16_t>(3 - ccolor);
}

// ---------------------------------------------------------------- undo

// The state before each play and genmove, so that undo takes back exactly
// one of them as the controller counts them: one play may record a pass and
// a move, a genmove at the end records nothing, and a replay drops the
// passes, so the record alone cannot tell.
struct Turn { int16_t ngame, ccolor, npass; };
std::vector<Turn> turns;
bool started = false;   // by the session's first command
int16_t kept[kRecordSize];

void beginturn() {
    // A controller that asks for passes forever at the end: only the newest
    // are taken back.
    if (turns.size() >= 4 * kRecordSize) turns.erase(turns.begin(), turns.begin() + kRecordSize);
    turns.push_back({ngame, ccolor, npass});
}

void freshgame() {
    newboard();
    turns.clear();
}

bool undoturn() {
    if (turns.empty()) return false;
    const Turn t = turns.back();
    turns.pop_back();
    // The replay rebuilds the board from the moves; the record keeps its
    // passes for the undos still to come.
    for (int i = 1; i <= t.ngame; i++) kept[i] = mgame[i];
    ngame = t.ngame;
    replaygame(0);
    for (int i = 1; i <= t.ngame; i++) mgame[i] = kept[i];
    ngame = t.ngame;
    ccolor = t.ccolor;
    npass = t.npass;
    return true;
}

void setboardsize(int n) {
    boardx = boardy = static_cast<int16_t>(n);
    bmult = static_cast<int16_t>(n + 2);
    freshgame();
}

// ---------------------------------------------------------------- clocks

// time_settings and time_left, turned into a time per move before each genmove.
struct Clocks {
    bool on = false;
    int64_t mainsecs = 0, byosecs = 0, byostones = 0;
    bool known[3] = {false, false, false};
    int64_t left[3] = {0, 0, 0};
    int64_t stonesleft[3] = {0, 0, 0};
};
Clocks clocks;

// As the time keys do it: any change clears the game's time totals, and a
// time of 0 puts the strength back to IQ 10.
void settime(int32_t t) {
    timepermove = t;
    totaltime = 0;
    timermoves = 0;
    if (t == 0) iqcutoff = 10;
}

// The search may overrun its target by about two and a half times before its
// hard limit stops it, so a third of the time a move may take is the target.
void applyclock(int colour) {
    if (!clocks.on) return;
    int w, b, e;
    count(w, b, e);
    int64_t movesleft = (e + 1) / 2;
    if (movesleft < 1) movesleft = 1;
    int64_t byo = clocks.byostones > 0 ? clocks.byosecs / clocks.byostones : 0;
    int64_t allowance;
    if (clocks.known[colour] && clocks.stonesleft[colour] > 0)
        allowance = clocks.left[colour] / clocks.stonesleft[colour];
    else if (clocks.known[colour])
        allowance = clocks.left[colour] / movesleft + byo;
    else
        allowance = clocks.mainsecs / movesleft + byo;
    int64_t t = allowance / 3;
    if (t < 0) t = 0;
    if (t > 999999) t = 999999;
    if (t != timepermove) settime(static_cast<int32_t>(t));
}

// ---------------------------------------------------------------- answers

std::string ok(const GtpCommand& c, const std::string& text = "") {
    std::string r = "=" + c.id;
    if (!text.empty()) r += " " + text;
    return r + "\n\n";
}

std::string fail(const GtpCommand& c, const std::string& text) {
    return "?" + c.id + " " + text + "\n\n";
}

bool lower(const std::string& s, const char* word) {
    std::size_t i = 0;
    for (; word[i]; i++) {
        if (i >= s.size()) return false;
        char ch = s[i];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != word[i]) return false;
    }
    return i == s.size();
}

// A whole non-negative decimal number, up to limit.
bool number(const std::string& s, int64_t limit, int64_t& v) {
    if (s.empty() || s.size() > 12) return false;
    for (char ch : s) if (ch < '0' || ch > '9') return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && v <= limit;
}

// A number of seconds as the time commands send it; fractions are cut off.
bool seconds(const std::string& s, int64_t& v) {
    std::size_t dot = s.find('.');
    if (dot == std::string::npos) return number(s, 999999999, v);
    for (std::size_t i = dot + 1; i < s.size(); i++)
        if (s[i] < '0' || s[i] > '9') return false;
    if (dot == 0) {
        v = 0;
        return s.size() > 1;
    }
    return number(s.substr(0, dot), 999999999, v);
}

bool komivalue(const std::string& s) {
    double d;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

int colourof(const std::string& s) {
    if (lower(s, "b") || lower(s, "black")) return 2;
    if (lower(s, "w") || lower(s, "white")) return 1;
    return 0;
}

enum class Vertex { Bad, Pass, Off, Square };

// The square notation: a column letter from A (I included), the row from 1 at
// the top; either case.
Vertex vertexof(const std::string& s, int& x, int& y) {
    if (lower(s, "pass")) return Vertex::Pass;
    if (s.size() < 2 || s.size() > 4) return Vertex::Bad;
    char c = s[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return Vertex::Bad;
    int64_t row;
    if (s[1] == '0' || !number(s.substr(1), 99, row)) return Vertex::Bad;
    x = c - 'A' + 1;
    y = static_cast<int>(row);
    if (x > boardx || y > boardy) return Vertex::Off;
    return Vertex::Square;
}

std::string squarename(int x, int y) {
    return std::string(1, static_cast<char>('A' + x - 1)) + std::to_string(y);
}

std::string showboard() {
    std::string s = "\n   ";
    for (int x = 1; x <= boardx; x++) {
        s += ' ';
        s += static_cast<char>('A' + x - 1);
    }
    for (int y = 1; y <= boardy; y++) {
        s += '\n';
        if (y < 10) s += ' ';
        s += ' ' + std::to_string(y);
        for (int x = 1; x <= boardx; x++) {
            int16_t v = board[y * bmult + x];
            s += ' ';
            s += v == 1 ? 'O' : v == 2 ? 'X' : v == 0 ? '.' : '#';
        }
    }
    int w, b, e;
    count(w, b, e);
    s += "\nBlack (X) " + std::to_string(b) + ", White (O) " + std::to_string(w) + ", ";
    if (finished()) s += "game over";
    else s += ccolor == 2 ? "Black to move" : "White to move";
    return s;
}

struct Switch { const char* name; int16_t* flag; };
const Switch switches[] = {
    {"bookflag", &bookflag}, {"iterate", &iterate}, {"timemode", &timemode},
    {"killerflag", &killerflag}, {"trimflag", &trimflag}, {"shortflag", &shortflag},
    {"randflag", &randflag}, {"mobflag", &mobflag}, {"fastend", &fastend},
    {"oddbits", &oddbits}, {"oddbits2", &oddbits2},
};

const char* const commands[] = {
    "protocol_version", "name", "version", "known_command", "list_commands", "quit",
    "boardsize", "clear_board", "komi", "play", "genmove", "undo", "showboard",
    "final_score", "time_settings", "time_left", "list_games", "set_game",
    "kestrix-corner", "kestrix-lose", "kestrix-time", "kestrix-iq", "kestrix-set",
};

bool known(const std::string& name) {
    for (const char* c : commands)
        if (name == c) return true;
    return false;
}

std::string play(const GtpCommand& c) {
    if (c.args.size() != 2) return fail(c, "syntax error");
    int colour = colourof(c.args[0]);
    int x = 0, y = 0;
    Vertex v = vertexof(c.args[1], x, y);
    if (colour == 0 || v == Vertex::Bad) return fail(c, "syntax error");
    if (v == Vertex::Off) return fail(c, "illegal move");
    // The controller leaves out the passes: a colour out of turn stands for
    // a pass of the side to move, if that side has nothing to play.
    bool passfirst = colour != ccolor;
    if (passfirst && hasmove(ccolor)) return fail(c, "wrong color");
    if (v == Vertex::Pass) {
        if (hasmove(colour)) return fail(c, "illegal move");
    } else if (!legalat(colour, x, y)) {
        return fail(c, "illegal move");
    }
    if (!roomfor(passfirst ? 2 : 1)) return fail(c, "game record full");
    beginturn();
    if (passfirst) recordpass();
    if (v == Vertex::Pass) {
        recordpass();
    } else {
        cxpos = static_cast<int16_t>(x);
        cypos = static_cast<int16_t>(y);
        putpiece(x, y, ccolor, 0);
        if (islegal == 0) {
            undoturn();
            return fail(c, "illegal move");
        }
        ccolor = static_cast<int16_t>(3 - ccolor);
    }
    return ok(c);
}

std::string genmove(const GtpCommand& c) {
    if (c.args.size() != 1) return fail(c, "syntax error");
    int colour = colourof(c.args[0]);
    if (colour == 0) return fail(c, "syntax error");
    if (finished()) {
        beginturn();   // nothing is recorded, but the controller counts it
        return ok(c, "pass");
    }
    bool passfirst = colour != ccolor;
    if (passfirst && hasmove(ccolor)) return fail(c, "wrong color");
    if (!roomfor(passfirst ? 2 : 1)) return fail(c, "game record full");
    beginturn();
    if (passfirst) recordpass();

    applyclock(colour);
    int before = ngame;
    // As the game loop's command pass does before F2: the value table and the
    // stage come from the position as it stands.
    countpieces();
    execcomp();
    ccolor = static_cast<int16_t>(3 - ccolor);   // as the game loop does after it
    if (aborted == 1 || ngame == before) {
        undoturn();
        return fail(c, "move aborted");
    }
    int entry = mgame[ngame];
    int x = entry & 31, y = (entry >> 5) & 31;
    if (x == 0) return ok(c, "pass");
    return ok(c, squarename(x, y));
}

std::string finalscore(const GtpCommand& c) {
    int w, b, e;
    count(w, b, e);
    int d = b - w;
    if (losemode) d = -d;   // play-to-lose: the side with fewer pieces wins
    if (d > 0) return ok(c, "B+" + std::to_string(d));
    if (d < 0) return ok(c, "W+" + std::to_string(-d));
    return ok(c, "0");
}

std::string timesettings(const GtpCommand& c) {
    int64_t m, b, s;
    if (c.args.size() != 3 || !seconds(c.args[0], m) || !seconds(c.args[1], b) ||
        !number(c.args[2], 999999999, s))
        return fail(c, "syntax error");
    clocks = Clocks{};
    // Byo-yomi time with no stones means no time limits: the time per move
    // stays as it was set.
    if (b > 0 && s == 0) return ok(c);
    clocks.on = true;
    clocks.mainsecs = m;
    clocks.byosecs = b;
    clocks.byostones = s;
    applyclock(ccolor);
    return ok(c);
}

std::string timeleft(const GtpCommand& c) {
    int64_t t, s;
    int colour = c.args.size() == 3 ? colourof(c.args[0]) : 0;
    if (colour == 0 || !seconds(c.args[1], t) || !number(c.args[2], 999999999, s))
        return fail(c, "syntax error");
    clocks.known[colour] = true;
    clocks.left[colour] = t;
    clocks.stonesleft[colour] = s;
    applyclock(colour);
    return ok(c);
}

std::string setting(const GtpCommand& c) {
    int64_t v;
    if (c.args.size() != 2 || !number(c.args[1], 1, v)) return fail(c, "syntax error");
    if (c.args[0] == "debugflag") return fail(c, "debugflag waits for a key: not here");
    for (const Switch& s : switches) {
        if (c.args[0] == s.name) {
            *s.flag = static_cast<int16_t>(v);
            return ok(c);
        }
    }
    return fail(c, "unknown setting");
}

// One numeric argument from 0 to limit.
bool onearg(const GtpCommand& c, int64_t limit, int64_t& v) {
    return c.args.size() == 1 && number(c.args[0], limit, v);
}

}  // namespace

void gtpnewsession() {
    started = false;
    turns.clear();
    clocks = Clocks{};
}

std::string gtpcommand(const GtpCommand& c, bool& quit) {
    if (!started) {
        // The first game of the session: the board the settings name.
        started = true;
        setboardsize(boardx >= 4 && boardx <= kMaxSize ? boardx : 8);
    }
    const std::string& n = c.name;
    int64_t v;
    if (n == "protocol_version") return ok(c, "2");
    if (n == "name") return ok(c, "KESTRIX");
    if (n == "version") return ok(c, KESTRIX_VERSION);
    if (n == "known_command") {
        if (c.args.size() != 1) return fail(c, "syntax error");
        return ok(c, known(c.args[0]) ? "true" : "false");
    }
    if (n == "list_commands") {
        std::string s;
        for (const char* k : commands) s += std::string(s.empty() ? "" : "\n") + k;
        return ok(c, s);
    }
    if (n == "quit") {
        quit = true;
        return ok(c);
    }
    if (n == "boardsize") {
        if (c.args.size() != 1 || !number(c.args[0], 999999, v)) return fail(c, "syntax error");
        if (v < 4 || v > kMaxSize) return fail(c, "unacceptable size");
        setboardsize(static_cast<int>(v));
        return ok(c);
    }
    if (n == "clear_board") {
        freshgame();
        return ok(c);
    }
    if (n == "komi") {
        if (c.args.size() != 1 || !komivalue(c.args[0])) return fail(c, "syntax error");
        return ok(c);
    }
    if (n == "play") return play(c);
    if (n == "genmove") return genmove(c);
    if (n == "undo") {
        if (!undoturn()) return fail(c, "cannot undo");
        return ok(c);
    }
    if (n == "showboard") return ok(c, showboard());
    if (n == "final_score") return finalscore(c);
    if (n == "time_settings") return timesettings(c);
    if (n == "time_left") return timeleft(c);
    if (n == "list_games") return ok(c, "Othello");
    if (n == "set_game") {
        if (c.args.size() != 1) return fail(c, "syntax error");
        if (!lower(c.args[0], "othello") && !lower(c.args[0], "reversi"))
            return fail(c, "unsupported game");
        return ok(c);
    }
    if (n == "kestrix-corner") {
        if (!onearg(c, 15, v)) return fail(c, "syntax error");
        cornmode = static_cast<int16_t>(v);
        freshgame();
        return ok(c);
    }
    if (n == "kestrix-lose") {
        if (!onearg(c, 1, v)) return fail(c, "syntax error");
        losemode = static_cast<int16_t>(v);
        return ok(c);
    }
    if (n == "kestrix-time") {
        if (!onearg(c, 999999, v)) return fail(c, "syntax error");
        clocks = Clocks{};
        settime(static_cast<int32_t>(v));
        return ok(c);
    }
    if (n == "kestrix-iq") {
        if (!onearg(c, 145, v)) return fail(c, "syntax error");
        iqcutoff = static_cast<int16_t>(v);
        return ok(c);
    }
    if (n == "kestrix-set") return setting(c);
    return fail(c, "unknown command");
}

// ---------------------------------------------------------------- session

static bool writeall(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t w = ::write(fd, s.data() + done, s.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

int gtpsession(int infd, int outfd) {
    std::string buf;
    char chunk[4096];
    bool atend = false;
    for (;;) {
        std::size_t len;
        GtpSplit s = gtpsplit(buf, len);
        if (s == GtpSplit::TooLong) {
            // Answered, and skipped to its end; cut off by the end of the
            // input it is dropped like any unfinished line.
            GtpOverlong line;
            for (;;) {
                const std::size_t lf = buf.find('\n');
                line.feed(std::string_view(buf).substr(0, lf));
                if (lf != std::string::npos) {
                    buf.erase(0, lf + 1);
                    break;
                }
                buf.clear();
                if (atend) return 0;
                ssize_t r = ::read(infd, chunk, sizeof chunk);
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) atend = true;
                else buf.append(chunk, static_cast<std::size_t>(r));
            }
            if (line.answered() && !writeall(outfd, line.answer())) return 0;
            continue;
        }
        if (s == GtpSplit::Partial) {
            // An unfinished last line is dropped: it may have been cut short.
            if (atend) return 0;
            ssize_t r = ::read(infd, chunk, sizeof chunk);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) atend = true;
            else buf.append(chunk, static_cast<std::size_t>(r));
            continue;
        }
        GtpCommand cmd;
        GtpLine kind = gtpparse(std::string_view(buf).substr(0, len), cmd);
        buf.erase(0, len + 1);
        if (kind == GtpLine::Blank) continue;
        bool quit = false;
        if (!writeall(outfd, gtpcommand(cmd, quit))) return 0;
        if (quit) return 0;
    }
}

int gtpmain() {
    hookfloors();
    // Nothing is shown or heard and no key is read; waits cost nothing while
    // the clock stays real.
    pc::usequiet();
    std::signal(SIGPIPE, SIG_IGN);
    pc::seedrandom(static_cast<uint32_t>(pc::ticks()) & 0x7FFF);
    return gtpsession(0, 1);
}

}  // namespace kx
