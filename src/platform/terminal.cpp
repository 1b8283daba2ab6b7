#include "platform/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keydecode.h"
#include "platform/signals.h"

namespace pc {

int cursescolour(int c, int colours) {
    // PC order is blue, green, red in the bits; curses has red, green, blue.
    static const int order[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                 COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    int base = order[c & 7];
    return (c & 8) && colours >= 16 ? base + 8 : base;
}

Cellstyle cellstyle(uint8_t attr, int colours, int pairs) {
    int fg = attr & 15, bg = attr >> 4;
    Cellstyle s{0, false, false};
    // Pair numbers are arranged so that light grey on black, the most usual
    // cell, is pair 0, the terminal's own.
    if (colours >= 16 && pairs >= 256) {
        s.pair = (fg ^ 7) + bg * 16;
    } else if (colours >= 8 && pairs >= 64) {
        s.pair = ((fg & 7) ^ 7) + (bg & 7) * 8;
        s.bold = (fg & 8) != 0;
    } else {
        s.bold = (fg & 8) != 0;
        s.reverse = (bg & 7) != 0;
    }
    return s;
}

// A row is blank when it shows nothing: spaces (or NULs and the PC's blank
// 255) on a black background.
static bool blankrow(const uint8_t* cells, int row) {
    for (int i = row * 80; i < row * 80 + 80; ++i) {
        uint8_t ch = cells[i * 2], attr = cells[i * 2 + 1];
        if ((ch != 0 && ch != ' ' && ch != 255) || (attr & 0x70)) return false;
    }
    return true;
}

int hiddenrow(const uint8_t* cells, int cursorrow) {
    if (blankrow(cells, 24) && cursorrow != 24) return 24;
    if (blankrow(cells, 23)) return 23;
    return 0;
}

namespace {

// ---------------------------------------------------------------- restoring
// Kept apart from the ncurses state so a signal handler can put the
// terminal back, or take it again, with nothing but write and tcsetattr.
int ttyfd = -1;
struct termios found, rawmodes;
char undo[512], enter[256];
size_t undolen = 0, enterlen = 0;
volatile sig_atomic_t taken = 0;    // ours from open to shutdown
volatile sig_atomic_t given = 0;    // handed back meanwhile: stopped, or in the background
volatile sig_atomic_t redraw = 0;   // taken again: the screen must be drawn whole

void putout(const char* s, size_t n) {
    while (n > 0) {
        ssize_t r = write(ttyfd, s, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return;
        s += r;
        n -= static_cast<size_t>(r);
    }
}

// In the background only when the terminal names another process group: a
// terminal that is not our controlling one (started with setsid) is ours.
bool foreground() {
    pid_t fg = tcgetpgrp(ttyfd);
    return fg < 0 || fg == getpgrp();
}

// The terminal as found, for a while: the main screen again, and from the
// foreground its modes too (from the background they are the shell's, which
// has set them up as it likes).
void giveup() {
    if (!taken || given) return;
    given = 1;
    putout(undo, undolen);
    if (foreground()) tcsetattr(ttyfd, TCSAFLUSH, &found);
}

// Ours again, whatever happened meanwhile (a shell that set its own modes
// when it saw the job stop): always from the foreground only.
void retake() {
    if (!taken || !foreground()) return;
    tcsetattr(ttyfd, TCSADRAIN, &rawmodes);
    putout(enter, enterlen);
    given = 0;
    redraw = 1;
}

void restoreterminal() {
    if (!taken) return;
    giveup();
    taken = 0;
}

// Suspend and resume run whole, with every other signal held off, so a
// storm of stops and continues cannot leave the terminal half taken. A read
// or a mode change from the background stops the program the same way.
volatile sig_atomic_t conts = 0;   // SIGCONTs seen

void oncont(int) {
    const int saved = errno;
    conts = conts + 1;
    retake();
    errno = saved;
}

void onstop(int sig) {
    const int saved = errno;
    const sig_atomic_t seen = conts;
    giveup();
    struct sigaction dfl {}, mine {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, &mine);
    // The stop must not happen when a SIGCONT has come since the signal: the
    // raise below would drop that SIGCONT and leave the program stopped for
    // good. So SIGCONT is let through while the stop is raised (held), and
    // counted: one before the raise shows in the count, one after it drops
    // the held stop itself.
    sigset_t cont, stop, old;
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigprocmask(SIG_UNBLOCK, &cont, nullptr);
    raise(sig);
    sigprocmask(SIG_BLOCK, &cont, nullptr);
    if (conts == seen) {
        sigprocmask(SIG_UNBLOCK, &stop, &old);   // stopped here until SIGCONT
        sigprocmask(SIG_SETMASK, &old, nullptr);
    } else {
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        sigaction(sig, &ign, nullptr);   // drops the held stop, if still there
    }
    sigaction(sig, &mine, nullptr);
    retake();
    errno = saved;
}

void catchstops() {
    struct sigaction sa {};
    sigfillset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = onstop;
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaction(sig, &sa, nullptr);
    sa.sa_handler = oncont;
    sigaction(SIGCONT, &sa, nullptr);
}

// Runs f with the stop and continue handlers held off.
template <class F>
void withoutstops(F f) {
    sigset_t hold, old;
    sigemptyset(&hold);
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) sigaddset(&hold, sig);
    sigprocmask(SIG_BLOCK, &hold, &old);
    f();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void addcap(char* buf, size_t size, size_t& len, const char* cap) {
    char* s = tigetstr(cap);
    if (!s || s == reinterpret_cast<char*>(-1)) return;
    size_t n = std::strlen(s);
    if (len + n >= size) return;
    std::memcpy(buf + len, s, n);
    len += n;
}

void addundo(const char* cap) { addcap(undo, sizeof undo, undolen, cap); }
void addenter(const char* cap) { addcap(enter, sizeof enter, enterlen, cap); }

// A character of the PC set on a terminal that cannot show Unicode: the
// line-drawing set where it has one, a question mark where nothing fits.
const cchar_t* linechar(char16_t w) {
    switch (w) {
    case 0x2502: case 0x2551: return WACS_VLINE;
    case 0x2500: case 0x2550: return WACS_HLINE;
    case 0x250C: case 0x2554: case 0x2553: case 0x2552: return WACS_ULCORNER;
    case 0x2510: case 0x2557: case 0x2556: case 0x2555: return WACS_URCORNER;
    case 0x2514: case 0x255A: case 0x2559: case 0x2558: return WACS_LLCORNER;
    case 0x2518: case 0x255D: case 0x255C: case 0x255B: return WACS_LRCORNER;
    case 0x251C: case 0x2560: case 0x255E: case 0x255F: return WACS_LTEE;
    case 0x2524: case 0x2563: case 0x2561: case 0x2562: return WACS_RTEE;
    case 0x252C: case 0x2566: case 0x2564: case 0x2565: return WACS_TTEE;
    case 0x2534: case 0x2569: case 0x2567: case 0x2568: return WACS_BTEE;
    case 0x253C: case 0x256C: case 0x256A: case 0x256B: return WACS_PLUS;
    case 0x2591: case 0x2592: case 0x2593: return WACS_CKBOARD;
    case 0x2588: case 0x2584: case 0x258C: case 0x2590: case 0x2580: case 0x25A0: return WACS_BLOCK;
    case 0x2022: case 0x2219: case 0x00B7: return WACS_BULLET;
    case 0x00B0: return WACS_DEGREE;
    case 0x00B1: return WACS_PLMINUS;
    case 0x2264: return WACS_LEQUAL;
    case 0x2265: return WACS_GEQUAL;
    case 0x03C0: return WACS_PI;
    case 0x00A3: return WACS_STERLING;
    case 0x2191: case 0x25B2: return WACS_UARROW;
    case 0x2193: case 0x25BC: return WACS_DARROW;
    case 0x2192: case 0x25BA: return WACS_RARROW;
    case 0x2190: case 0x25C4: return WACS_LARROW;
    case 0x25C6: case 0x2666: return WACS_DIAMOND;
    default: return nullptr;
    }
}

// The bytes a key that the terminal's description names sends (its
// extended keys have codes of ncurses' own, and their names are the
// capabilities'); nullptr for a key without them.
const char* keysequence(int key) {
    const char* name = keyname(key);
    if (!name) return nullptr;
    const char* s = tigetstr(name);
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

enum class Shown { nothing, text, toosmall, graphics };

class Terminal final : public Backend {
public:
    bool open(std::string& why);
    void present() override;
    void pump(int timeoutms) override;
    int64_t nowms() override;
    void tone(int) override {}
    void mousestate(int& buttons, int& x, int& y) override { buttons = x = y = 0; }
    bool haspointer() override { return false; }
    bool hasgraphics() override { return false; }
    void shutdown() override;
    bool urgent() override;

private:
    void message(const char* text);
    bool toosmall() const;
    int termrow(int row) const;
    void putcell(int row, int col, uint8_t ch, uint8_t attr);
    void take(int ch);
    void decode(bool more);
    void push(const Keycodes& kc);

    SCREEN* screen_ = nullptr;
    bool utf8_ = false;
    int colours_ = 0, pairs_ = 0;
    Shown shown_ = Shown::nothing;
    int shadow_[2000];
    int offx_ = 0, offy_ = 0;
    int hidden_ = -1;   // the text row a 24-row terminal leaves out, or -1
    int curcol_ = -1, currow_ = -1;
    uint8_t pending_[64];
    int npending_ = 0;
};

void leaveatexit() { restoreterminal(); }

bool Terminal::open(std::string& why) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        why = "the terminal display needs a terminal on standard input and output";
        return false;
    }
    ttyfd = STDOUT_FILENO;
    if (tcgetattr(ttyfd, &found) != 0) {
        why = "cannot read the terminal's settings";
        return false;
    }
    std::setlocale(LC_CTYPE, "");
    const char* cs = nl_langinfo(CODESET);
    utf8_ = cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);

    // Our handlers first: ncurses then leaves SIGINT, SIGTERM and SIGTSTP
    // to us and only takes SIGWINCH (for KEY_RESIZE).
    catchsignals(restoreterminal);
    catchstops();
    static bool once = false;
    if (!once) { std::atexit(leaveatexit); once = true; }

    const char* term = std::getenv("TERM");
    if (!term || !*term) {
        why = "TERM is not set, so the terminal's type is unknown";
        return false;
    }
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) {
        why = std::string("the terminal type '") + term + "' is unknown";
        return false;
    }
    set_term(screen_);
    // A terminal that cannot place its cursor (TERM=dumb) would only scroll
    // a mess of text.
    char* cup = tigetstr("cup");
    if (!cup || cup == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
        tcsetattr(ttyfd, TCSAFLUSH, &found);
        why = std::string("the terminal type '") + term + "' cannot place the cursor";
        return false;
    }
    rawmodes = found;
    given = 0;
    taken = 1;
    undolen = enterlen = 0;
    addundo("sgr0");
    addundo("cnorm");
    addundo("rmkx");
    addundo("rmcup");
    addenter("smcup");
    addenter("smkx");

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(30);
    leaveok(stdscr, FALSE);
    withoutstops([] { tcgetattr(ttyfd, &rawmodes); });

    if (has_colors() && start_color() == OK) {
        colours_ = COLORS;
        pairs_ = COLOR_PAIRS;
        // One pair for each colour pair an attribute can ask for, numbered
        // as cellstyle numbers them; the bright half, where bold stands in
        // for it, shares the dark half's pair.
        int n = colours_ >= 16 && pairs_ >= 256 ? 16 : (pairs_ >= 64 && colours_ >= 8 ? 8 : 0);
        if (n) assume_default_colors(cursescolour(7, colours_), cursescolour(0, colours_));
        for (int bg = 0; bg < n; ++bg)
            for (int fg = 0; fg < n; ++fg) {
                int pair = cellstyle(static_cast<uint8_t>(bg << 4 | fg), colours_, pairs_).pair;
                if (pair != 0)
                    init_pair(static_cast<short>(pair), static_cast<short>(cursescolour(fg, colours_)),
                              static_cast<short>(cursescolour(bg, colours_)));
            }
    }
    shown_ = Shown::nothing;
    return true;
}

// A short message in the middle of the terminal: on one line where it
// fits, otherwise one line for each part between the '|'s.
void Terminal::message(const char* text) {
    erase();
    int w = COLS > 0 ? COLS : 1, h = LINES > 0 ? LINES : 1;
    std::string all(text), lines[4];
    int n = 0;
    for (size_t from = 0; n < 4; ++n) {
        size_t bar = all.find('|', from);
        lines[n] = all.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (bar == std::string::npos) {
            ++n;
            break;
        }
        from = bar + 1;
    }
    std::string joined = lines[0];
    for (int i = 1; i < n; ++i) joined += " " + lines[i];
    if (static_cast<int>(joined.size()) <= w) {
        lines[0] = joined;
        n = 1;
    }
    int top = h > n ? (h - n) / 2 : 0;
    for (int i = 0; i < n && top + i < h; ++i) {
        int len = static_cast<int>(lines[i].size());
        mvaddnstr(top + i, len < w ? (w - len) / 2 : 0, lines[i].c_str(), w);
    }
    curs_set(0);
    refresh();
}

void Terminal::putcell(int row, int col, uint8_t ch, uint8_t attr) {
    Cellstyle s = cellstyle(attr, colours_, pairs_);
    attr_t a = A_NORMAL;
    if (s.bold) a |= A_BOLD;
    if (s.reverse) a |= A_REVERSE;
    short pair = static_cast<short>(s.pair);
    char16_t u = ch == 0 ? u' ' : cp437[ch];
    cchar_t cc;
    wchar_t wch[CCHARW_MAX] = {0};
    if (utf8_) {
        wch[0] = static_cast<wchar_t>(u);
        setcchar(&cc, wch, a, pair, nullptr);
    } else if (u >= 0x20 && u < 0x7F) {
        wch[0] = static_cast<wchar_t>(u);
        setcchar(&cc, wch, a, pair, nullptr);
    } else if (const cchar_t* line = linechar(u)) {
        attr_t la = 0;
        short lp = 0;
        getcchar(line, wch, &la, &lp, nullptr);
        setcchar(&cc, wch, la | a, pair, nullptr);
    } else {
        wch[0] = u == 0xA0 ? L' ' : L'?';
        setcchar(&cc, wch, a, pair, nullptr);
    }
    mvadd_wch(row, offx_ + col, &cc);
}

bool Terminal::toosmall() const { return LINES < 24 || COLS < 80; }

// Shows text row `row` (0-based) on the terminal's row, or nowhere.
int Terminal::termrow(int row) const {
    if (hidden_ < 0) return offy_ + row;
    if (row == hidden_) return -1;
    return row < hidden_ ? row : row - 1;
}

void Terminal::present() {
    if (!screen_ || given) return;
    if (redraw) {
        redraw = 0;
        // Taken again after a stop: the terminal shows whatever the shell
        // left there, and the cursor is as the undo left it.
        clearok(curscr, TRUE);
        if (curs_set(1) == 0) curs_set(0);
        shown_ = Shown::nothing;
    }
    if (toosmall()) {
        if (shown_ != Shown::toosmall) message("Please make the terminal|at least 80 x 24.|q or Ctrl-C quits.");
        shown_ = Shown::toosmall;
        return;
    }
    if (videomode != 0x03) {
        if (shown_ != Shown::graphics) message("This screen needs graphics:|the terminal shows text mode only.");
        shown_ = Shown::graphics;
        return;
    }
    int col = 0, row = 0;
    getcursor(col, row);
    const int hidden = LINES < 25 ? hiddenrow(b800, row) : -1;
    bool any = false;
    if (shown_ != Shown::text || hidden != hidden_) {
        erase();
        for (int& c : shadow_) c = -1;
        offx_ = (COLS - 80) / 2;
        offy_ = LINES > 25 ? (LINES - 25) / 2 : 0;
        hidden_ = hidden;
        curcol_ = currow_ = -1;
        shown_ = Shown::text;
        any = true;
    }
    for (int i = 0; i < 2000; ++i) {
        int v = b800[i * 2] | (b800[i * 2 + 1] << 8);
        if (shadow_[i] == v) continue;
        shadow_[i] = v;
        int y = termrow(i / 80);
        if (y >= 0) putcell(y, i % 80, b800[i * 2], b800[i * 2 + 1]);
        any = true;
    }
    if (any || col != curcol_ || row != currow_) {
        curcol_ = col;
        currow_ = row;
        int y = row >= 0 && row < 25 ? termrow(row) : -1;
        if (col >= 0 && col < 80 && y >= 0) {
            move(y, offx_ + col);
            curs_set(1);
        } else {
            curs_set(0);
        }
        refresh();
    }
}

void Terminal::push(const Keycodes& kc) {
    // Under the too-small message the keys would play unseen: only the
    // ways out count there.
    if (toosmall()) {
        if (kc.n == 1 && (kc.code[0] == 3 || kc.code[0] == 'q' || kc.code[0] == 'Q')) pushkey(3);
        return;
    }
    if (kc.n == 1) pushkey(kc.code[0]);
    else if (kc.n == 2) pushext(kc.code[1]);
}

void Terminal::decode(bool more) {
    while (npending_ > 0) {
        Keycodes kc;
        int used = keydecode(pending_, npending_, more, kc);
        if (used <= 0) return;
        if (used > npending_) used = npending_;
        push(kc);
        std::memmove(pending_, pending_ + used, static_cast<size_t>(npending_ - used));
        npending_ -= used;
    }
}

void Terminal::take(int ch) {
    if (ch == KEY_RESIZE) {
        decode(false);
        shown_ = Shown::nothing;   // everything again, or the message
        present();
        return;
    }
    if (ch >= 0x100) {
        decode(false);
        Keycodes kc;
        if (cursekey(ch, kc) || sequencekey(keysequence(ch), kc)) push(kc);
        return;
    }
    if (ch < 0) return;
    if (npending_ == static_cast<int>(sizeof pending_)) decode(false);
    pending_[npending_++] = static_cast<uint8_t>(ch);
}

void Terminal::pump(int timeoutms) {
    if (!screen_) return;
    // Put in the background without a stop (a shell that took the terminal
    // back), or brought to the foreground without a continue: follow it.
    withoutstops([] {
        const bool fg = foreground();
        if (!fg) giveup();
        else if (given) retake();
    });
    if (given) {
        // Not ours now: no drawing and no reads, which would stop us.
        if (timeoutms > 0) poll(nullptr, 0, timeoutms);
        return;
    }
    if (redraw) present();
    wtimeout(stdscr, timeoutms > 0 ? timeoutms : 0);
    int ch = wgetch(stdscr);
    if (ch == ERR) return;
    wtimeout(stdscr, 0);
    for (int n = 0; ch != ERR && n < 512; ++n) {
        take(ch);
        ch = wgetch(stdscr);
    }
    decode(true);
    // An escape sequence cut in two by the terminal: give it a moment.
    for (int n = 0; npending_ > 0 && n < 16; ++n) {
        wtimeout(stdscr, 30);
        ch = wgetch(stdscr);
        if (ch == ERR) break;
        take(ch);
        decode(true);
    }
    decode(false);
}

// Bytes the terminal has sent that are not read yet may hold a Ctrl-C: they
// are read now, behind the keys already taken, and the Ctrl-C jumps them.
bool Terminal::urgent() {
    if (!screen_ || given) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

int64_t Terminal::nowms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Terminal::shutdown() {
    if (!screen_) return;
    withoutstops([this] {
        if (given) retake();
        if (given) {
            // In the background: the terminal is the shell's, leave it be.
            taken = 0;
            screen_ = nullptr;
            return;
        }
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
        // endwin has done it; this also covers a terminal it could not reach.
        if (taken) {
            taken = 0;
            tcsetattr(ttyfd, TCSAFLUSH, &found);
        }
    });
}

}  // namespace

Backend* openterminal(std::string& why) {
    static Terminal terminal;
    if (!terminal.open(why)) return nullptr;
    return &terminal;
}

}  // namespace pc
