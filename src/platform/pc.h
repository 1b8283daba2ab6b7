// The emulated PC: the machine the game believes it runs on.
//
// ui/ and game/ talk to this layer as they would to the BIOS, DOS, the mouse
// driver and the hardware ports. A backend (window, terminal, headless) shows
// the emulated screen, feeds keys and the mouse, plays the speaker and keeps
// the clocks.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// ---------------------------------------------------------------- video
// Segment B800h: text cells (character, attribute) in mode 03h, the two
// interlaced banks in mode 06h. Segment A000h: four EGA planes in mode 10h.
extern uint8_t b800[0x8000];
extern uint8_t planes[4][0x10000];
extern uint8_t palreg[16];   // 6-bit EGA colours, the 16 palette registers
extern int videomode;        // 0x03, 0x06 or 0x10

// Adapter registers the game programs (resting state: mask 0Fh, 0, 0).
extern uint8_t mapmask;      // sequencer 3C4h index 2
extern uint8_t setreset;     // graphics controller 3CEh index 0
extern uint8_t enablesr;     // graphics controller 3CEh index 1

void outp(uint16_t port, uint8_t value);
void outpw(uint16_t port, uint16_t value);  // low byte to port, high byte to port + 1
uint8_t inp(uint16_t port);                 // 61h, 3DAh (bit 3 follows a ~70 Hz frame clock)

// A CPU write of one byte to A000h:offset, through Map Mask and Set/Reset.
void vgawrite(uint32_t offset, uint8_t value);

// Whoever writes b800[] or planes[] directly (not through vgawrite or the
// BIOS calls) marks the screen changed so that the backend shows it. The
// yield points also notice direct writes by comparing with what was last
// shown, so a missed mark costs at most a late picture, never a lost one.
void markchanged();
// Shows the screen through the backend now if anything changed since the
// last time (the yield points call this themselves).
void presentifchanged();

// The picture as pixels, for backends and screenshots: 640 x 400 in text
// mode (8 x 16 cells), 640 x 200 in mode 06h, 640 x 350 in mode 10h.
void screensize(int& width, int& height);
// Fills out[width * height] with 0x00RRGGBB pixels (no pointer, no cursor).
void renderscreen(uint32_t* out);
// Pixel row y of that picture into out[640]; and the bytes of video memory
// that row is drawn from into mem (at most 320, their number returned), so a
// backend that keeps them draws again only the rows whose bytes changed (the
// palette, the mode and the cursor aside).
void renderline(int y, uint32_t* out);
int linesource(int y, uint8_t* mem);
// A 6-bit EGA colour as 0x00RRGGBB.
uint32_t egargb(int value);

// The character shown in a text cell (0-based): from B800h in text mode; in
// the graphics modes from a record of what teletype last wrote there (0 for
// a cell never written since the mode was set).
uint8_t textat(int col, int row);
// A text row (0-based) as a string of 80 characters, blanks for empty cells.
std::string textrow(int row);

// BIOS INT 10h.
void setmode(int mode);                      // 00h: clears, homes cursor, default palette
                                             // (03h, 06h or 10h; any other number gives 03h)
void setcursor(int col, int row);            // 02h, 0-based
void getcursor(int& col, int& row);          // 03h, 0-based
void teletype(uint8_t ch, uint8_t colour);   // 0Eh; colour used in graphics modes
void setpalette(int reg, int value);         // 10h/00h
int getpalette(int reg);                     // 10h/07h

// Font glyphs used by teletype and the window's text mode (rows of 8 pixels,
// MSB leftmost): height 8 (mode 06h), 14 (mode 10h), 16 (window text mode);
// any other height gives the 16-row glyph. Codes are the PC character set
// (ASCII, line drawing, blocks).
const uint8_t* glyph(int height, uint8_t ch);

// ---------------------------------------------------------------- keyboard
// DOS INT 21h 06h: the next key code without waiting, 0 when none; extended
// keys arrive as 0 and then the PC scan code. When no key is waiting the call
// yields the processor until the next event, tick or frame, so polling loops
// do not burn a core. A Ctrl-C, a closed or a lost window reaches the game at
// its next read however many keys wait (see Backend::urgent).
int getkey();
// The same without yielding: for the search, which reads between root moves.
// It also shows the screen and takes in events when keys already wait.
int getkeynow();
// Backends put keys here: a plain code, or pushext(scan) for an extended key.
void pushkey(uint8_t code);
void pushext(uint8_t scan);
void flushkeys();
// Codes waiting in the buffer (an extended key counts two).
int keyswaiting();
// Ctrl-C ends the program from any screen: once a handler is set, a plain
// code 3 put into the buffer calls it at the end of the pump that brought it
// (so at the next key read or wait at the latest), before anyone reads it.
// The handler is not expected to return. nullptr: Ctrl-C is only a key.
void onbreak(void (*handler)());

// ---------------------------------------------------------------- clocks
// The BIOS tick count: 18.2 a second, 32 bits, never goes backwards.
int32_t ticks();
// Yield until the tick count reaches t (or an event arrives; callers re-check).
void idleuntil(int32_t t);
// Milliseconds on the backend's clock (never goes backwards).
int64_t nowms();
// Yield until nowms() reaches ms: presents, pumps events into the queues.
void waituntil(int64_t ms);
// Frames of the ~70 Hz display clock behind port 3DAh: the frame number at a
// time, and the time a frame starts (its vertical retrace begins then).
int64_t frameat(int64_t ms);
int64_t framestart(int64_t frame);

// ---------------------------------------------------------------- speaker
// Driven through ports 61h (gate bits 0 and 1), 43h (mode) and 42h (divisor):
// while both gate bits are set a square wave at 1193182 / divisor Hz plays.
struct Tone { int32_t startms; int32_t endms; int divisor; };
// The divisor last loaded into channel 2 and whether the speaker sounds now.
int speakerdivisor();
bool speakeron();

// ---------------------------------------------------------------- DOS files
// Handles >= 0; -1 is a set carry flag. The name is used exactly as given.
int dos_create(const char* name);
// Creates a file that must not exist yet (-1 with errno EEXIST if it does).
int dos_createnew(const char* name);
// A temporary file beside another, for a save: owned while its handle is
// open, by an advisory lock that tells other programs a live save writes
// it. Made new, or taken over, emptied, when a save that ended before its
// rename (killed) left it behind. -1 with errno EEXIST while a live save
// owns it (or the name is no file of ours to take); any other errno is the
// folder's or the disk's (EACCES: the folder takes no new file; ENOSPC: the
// disk is full, of blocks or of inodes).
int dos_createtemp(const char* name);
// A second handle on the same open file (DOS 45h): it keeps the temporary's
// lock while the first is closed. -1 on error.
int dos_dup(int handle);
// Removes such a temporary if no live save owns it: 0, or -1.
int dos_dropstale(const char* name);
// Opens an existing plain file for writing without emptying it.
int dos_openwrite(const char* name);
// Makes room for the first len bytes of the file, so that writing them
// cannot run out of disk; the bytes there stay as they are. 0, or -1.
int dos_reserve(int handle, int len);
// Cuts the file to len bytes. 0, or -1.
int dos_truncate(int handle, int len);
int dos_open(const char* name);
int dos_read(int handle, void* buf, int len);         // bytes read, -1 on error
int dos_write(int handle, const void* buf, int len);  // bytes written, -1 on error
int dos_close(int handle);                            // 0, or -1 on error
int dos_rename(const char* from, const char* to);     // 0, or -1 on error
int dos_delete(const char* name);                     // 0, or -1 on error

// Printer (DOS 05h): to the spooler (lpr) when there is one, otherwise
// appended to a file in the current folder; printerdest() names where.
// Line feeds end lines; carriage returns are dropped, since both
// destinations keep text as plain lines.
void printer(uint8_t c);
std::string printerdest();
// Lines lost so far because the printer file could not be written.
int printerfailures();
// Ends the current print job (hands it to lpr, or flushes the file). Called
// at exit and when the printer has been idle for a second at a yield point.
void printerclose();

// ---------------------------------------------------------------- mouse
// INT 33h with AX = f; results in BX, CX, DX. Functions 0 (reset: pointer
// hidden), 1 (show), 2 (hide), 3 (buttons, x, y in the mode's pixels).
// Function 0 gives BX = number of buttons (0 without a pointing device).
// A function 3 read with no yield since the previous one yields one frame
// first, so a loop that polls only the mouse does not spin.
void mouse(int f, int& bx, int& cx, int& dx);
// Whether the driver shows its pointer now (visibility counter at 0 and a
// pointing device present); the window backend draws it.
bool pointervisible();

// ---------------------------------------------------------------- random
// The program's one generator: values 0..32767.
void seedrandom(uint32_t seed);
int random();

// ---------------------------------------------------------------- backends
class Backend {
public:
    virtual ~Backend() = default;
    // Show the emulated screen as it now is (called when it may have changed).
    virtual void present() = 0;
    // Handle pending events (keys into the queue, mouse state, close button);
    // wait for at most timeoutms for one to arrive.
    virtual void pump(int timeoutms) = 0;
    // Monotonic milliseconds (headless: the virtual clock).
    virtual int64_t nowms() = 0;
    // Speaker: divisor 0 is silence.
    virtual void tone(int divisor) = 0;
    // Current mouse buttons (bit 0 left, bit 1 right) and pixel position.
    virtual void mousestate(int& buttons, int& x, int& y) = 0;
    virtual bool haspointer() = 0;
    // Whether the graphics modes 06h and 10h can be shown (the terminal cannot).
    virtual bool hasgraphics() = 0;
    // Leave the machine as found (terminal modes, window); called once.
    virtual void shutdown() = 0;
    // Whether a way out (Ctrl-C, the window closed or lost) may have come in
    // since the last pump: a key read then pumps before it takes a key that
    // already waits, so the way out is not queued behind them. Called at
    // every such read: it must be cheap and never wait.
    virtual bool urgent() { return false; }
};

// With no backend set (or after setbackend(nullptr)) a built-in one stands
// in: real clock, no keys, silent, shows nothing. backend() is never null.
void setbackend(Backend* backend);
Backend* backend();
// Pumps the backend through here so the platform knows a yield happened.
void pump(int timeoutms);
// Number of pumps so far (tests count wake-ups with it).
int64_t pumpcount();

// Bench and engine modes: frame waits, tick pauses and retrace waits return at
// once while the clock stays real.
extern bool fastwaits;

// Ends the program at once (window closed, fatal signal): shuts the backend
// down and exits with the given status.
[[noreturn]] void quit(int status);

// The machine as the program found it at start: no backend (the stand-in),
// no fast waits, an empty key buffer with no Ctrl-C handler, clocks free to
// start again from 0, the speaker silent, the mouse driver, the adapter in
// text mode, no file handles open, the printer not yet chosen (a line still
// being collected is dropped), the generator's first seed. For tests that
// run one after another in one process.
void poweron();

}  // namespace pc
