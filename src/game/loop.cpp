/*
 * Runs one game from a new board until the player leaves it. game() repeats commandpass, which
 * counts the pieces, waits in waitcommand for a key, a mouse click or auto-play, and then moves
 * the cursor or gives the key to commandtests. The Next value says whether to go on, redraw the
 * board or leave. The steps share their state through globals: pxpos and pypos for the cursor,
 * ccolor for the side to move, cmdkey and kcmd for the command, and islegal for the result of a
 * move test.
 */
#include "game/loop.h"

#include "engine/book.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "eval/values.h"
#include "game/computer.h"
#include "game/files.h"
#include "game/listing.h"
#include "game/panel.h"
#include "game/start.h"
#include "platform/place.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/screens.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace kx {

int16_t twoplaymode = 0, automode = 0, cursorflag = 1;
int16_t kcmd = 0, inkey2 = 0;
// Holds only the clock bit seen at the last blink, 0 or 4, not a full time.
int32_t lasttime = 0;
char gin[100];

// The first eight are the keypad digits, the next eight the scan codes of the
// cursor keys in the same order; F1..F10 are ';'..'D'.
const char kCommands[] =
    "12346789OPQKMGHI+-mcuroxgipwbekslfv/;<=>?@ABCD\r\x1b\x02";

// The character in brackets is the key that an entry stands for: [;] is 59, the same as kF1, and
// [D] is 68, kF10. A pick therefore goes through the same tests as a typed key.
const char kMenu[] =
    " Help Screen (F10)[D] Pass/Show..  (F1)[;] Computer Go  (F2)[g]"
    " Auto Play    (F3)[=] Undo Move     (u)[u] Replay Game   (r)[r]"
    " Output Game   (o)[o] Save Game     (s)[s] Load Game     (l)[l]"
    " Q U I T     (ESC)[q]";

namespace {

constexpr int kEsc = 27, kReturn = 13, kCtrlB = 2, kCtrlC = 3;
constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63;
constexpr int kF7 = 65, kF9 = 67, kF10 = 68;

// What a command pass asks of the loop around it.
enum class Next { pass, boardpass, leave };

// Returns a reference, so that placepiece and setsquare can write the board through it. Columns
// and rows count from 1, and bmult is the length of a stored row.
int16_t& cursorsquare() { return board[pypos * bmult + pxpos]; }

// A loaded game may bring another board size; keep the cursor on it.
void keepcursor() {
    if (pxpos < 1) pxpos = 1;
    if (pxpos > boardx) pxpos = boardx;
    if (pypos < 1) pypos = 1;
    if (pypos > boardy) pypos = boardy;
}

// The human has just moved or passed: the side to move changes and, unless
// two people play, the computer answers and gives the move back.
void handover() {
    // The colours are 1 and 2, so 3 minus one gives the other. When Black, 2, has moved, this
    // makes it 1 for the computer's answer, and the second change makes it 2 again.
    ccolor = static_cast<int16_t>(3 - ccolor);
    if (!twoplaymode) {
        execcomp();
        ccolor = static_cast<int16_t>(3 - ccolor);
    }
}

// 1: leave the game; 0: go on with the command tests.
int abortquestion() {
    printwside("ABORT  (y,n) ?", 20);
    pc::setplace(pc::Place::yesno);
    // Empties the key queue first, so that a key typed earlier cannot answer the question.
    while (getkey() != 0) {
    }
    click();
    for (;;) {
        pause(2);
        prints("\b \b");
        pause(2);
        printc('?');
        inkey = static_cast<int16_t>(getkey());
        if (inkey == 'y' || inkey == 'Y') return 1;
        if (inkey == 'n' || inkey == kEsc) return 0;
    }
}

// Plays ccolor on the cursor square if it is empty. putpiece leaves its verdict in islegal; an
// illegal move returns before the handover, so the same side stays to move.
void placepiece() {
    if (cursorsquare() != 0) return;
    cxpos = pxpos;
    cypos = pypos;
    putpiece(pxpos, pypos, ccolor, 1);
    if (!islegal) return;
    cursorsquare() = ccolor;
    bputat(pxpos, pypos, -1);
    handover();
}

void passorshow() {
    passgo();
    // passgo has left the number of legal moves here. If there are any it has shown them and
    // nothing is passed; a pass is recorded only at 0.
    if (islegal) return;
    ++npass;
    putpass();
    handover();
}

void comment() {
    hardscroll(1);
    prints("Previous Comment:\n");
    prints(gamenote);
    prints("\n\nEnter New Comment:\n");
    pc::setplace(pc::Place::text, "", 78);
    linput(gamenote, 78);
    hardscroll(1);
    drawboard();
}

void savecommand() {
    printwside("Save:", 20);
    click();
    pc::setplace(pc::Place::name, "", 14);
    linput(gin, 14);
    // An empty name cancels the command before anything is written.
    if (gin[0] == 0) return;
    printwside("", 5);
    savegame();
    drawboard();
}

// 1 when a name was typed and the load was tried.
int loadcommand() {
    printwside("Load:", 20);
    click();
    pc::setplace(pc::Place::name, "", 14);
    linput(gin, 14);
    if (gin[0] == 0) return 0;
    printwside("", 5);
    loadgame();
    keepcursor();
    return 1;
}

// The steps grow with the value, so that long times are reached quickly: '+' takes 9 to 10, then
// 12, and '-' takes 200 to 100 but 29 to 28.
void steptime(int key) {
    int32_t t = timepermove;
    if (key == '+') {
        if (t < 10) t += 1;
        else if (t < 30) t += 2;
        else if (t < 100) t += 5;
        else if (t < 1000) t += 10;
        else if (t < 10000) t += 50;
        else t += 500;
    } else {
        if (t < 30) t -= 1;
        else if (t < 200) t -= 10;
        else t -= 100;
    }
    // Past the top the time wraps to 0: 999500 + 500 is 1000000, over the limit. Both this and
    // stepping down to 0 switch to the fixed strength and set it to 10.
    if (t > 999999) t = 0;
    if (t <= 0) {
        t = 0;
        iqcutoff = 10;
    }
    timepermove = t;
    // The totals belong to the old setting, so the average starts again with the new one.
    totaltime = 0;
    timermoves = 0;
}

// Takes the second key of the '/' command. A key that names no switch leaves sw null and changes
// nothing; the switches must hold 0 or 1 for the subtraction to flip them.
void toggleswitch() {
    pc::setplace(pc::Place::toggle, "baisdktrmf/2");
    int k;
    while ((k = getkey()) == 0) {
    }
    inkey2 = static_cast<int16_t>(k);
    int16_t* sw = nullptr;
    switch (k) {
        case 'b': sw = &bookflag; break;
        case 'a': sw = &timemode; break;
        case 'i': sw = &iterate; break;
        case 's': sw = &shortflag; break;
        case 'd': sw = &debugflag; break;
        case 'k': sw = &killerflag; break;
        case 't': sw = &trimflag; break;
        case 'r': sw = &randflag; break;
        case 'm': sw = &mobflag; break;
        case 'f': sw = &fastend; break;
        case '/': sw = &oddbits; break;
        case '2': sw = &oddbits2; break;
        default: break;
    }
    if (sw) *sw = static_cast<int16_t>(1 - *sw);
}

// Shows the evaluation of each square, then tests the cursor square for the side to move and
// prints the result with the switches.
void diagnostics() {
    hardscroll(1);
    for (int y = 1; y <= boardy; ++y) {
        for (int x = 1; x <= boardx; ++x) {
            gotoxy(4 * x, y);
            printi(static_cast<int16_t>(getposeval(x, y)));
        }
    }
    // fevalpos takes no arguments: the square goes in as cxpos and cypos and again as the index
    // tpos, and the three must agree. The verdict comes back in islegal and the value in ceval.
    cxpos = pxpos;
    cypos = pypos;
    execmove = 0;
    tpos = static_cast<int16_t>(pypos * bmult + pxpos);
    fevalpos();
    printsi("\n\nLegal = ", islegal);
    printsi(", Val = ", ceval);
    printsi(", Kil: ", killerflag);
    printsi(", Trim: ", trimflag);
    printsi(", Odd: ", oddbits);
    printsi(",", oddbits2);
    printsi(", Iter: ", iterate);
    printsi(", Rnd: ", randflag);
    printsi("\n    Book: ", bookflag);
    printsi(", Av/time: ", timemode);
    printsi(", Short: ", shortflag);
    printsi(", Mob: ", mobflag);
    printsi(", Fastend: ", fastend);
    prints("\n\n");
    hitspace();
    hardscroll(1);
    drawboard();
}

// Writes the code as it is, without a legality test or turning pieces; commandtests then takes the
// edited board as a new starting position.
void setsquare(int16_t code) { cursorsquare() = code; }

// Waits for a command; Next::leave when the game is left during the wait.
Next waitcommand() {
    kcmd = -1;
    do {
        // Again on every pass: the menu waits somewhere else.
        pc::setplace(automode ? pc::Place::autoplay : pc::Place::game);
        cmdkey = static_cast<int16_t>(getkey());
        // cmdkey stays 3 here, which is how main knows to end the program instead of returning to
        // the title.
        if (cmdkey == kCtrlC) return Next::leave;
        // A key stops auto-play and is still looked up as a command below.
        if (automode && cmdkey) automode = 0;
        if (!cmdkey) {
            // This bit changes every four units of the clock, which paces both syncfly and the
            // cursor's blinking.
            int32_t bit = readtime() & 4;
            if (bit != lasttime) {
                lasttime = bit;
                syncfly();
                if (cursorflag) {
                    hidemouse();
                    // Code 4 draws the cursor mark and -1 draws the square without it. The mouse
                    // pointer is hidden around the drawing.
                    bputat(pxpos, pypos, bit == 0 ? 4 : -1);
                    showmouse();
                }
            }
        }
        // With the cursor off, the first of these keys only brings it back. It is then dropped, so
        // that no piece is placed on a square the player could not see.
        if (!cursorflag && inchr("wbek\r", cmdkey) >= 0) {
            cmdkey = inkey = 0;
            cursorflag = 1;
            click();
        }
        kcmd = static_cast<int16_t>(inchr(kCommands, cmdkey));
        if (mouseflag) {
            getmouse();
            if (mbutton == 1) {
                int sq = mouse2sqr(mousex, mousey);
                if (sq) {
                    // Shown again at once: the hide after the wait is the
                    // one that balances this pass's show.
                    hidemouse();
                    bputat(pxpos, pypos, -1);
                    showmouse();
                    pxpos = static_cast<int16_t>(sq % bmult);
                    pypos = static_cast<int16_t>(sq / bmult);
                    cmdkey = kReturn;
                    // 100 lies outside the command table: it ends the wait, and it is still above
                    // 7 after commandpass subtracts 8, so it is not taken for a cursor step.
                    kcmd = 100;
                }
            } else if (mbutton == 2) {
                int pick = mousemenu(20, 10, kMenu);
                shutwindow(20, 12);
                if (pick) {
                    kcmd = 100;
                    cmdkey = inkey;
                    // Quitting from the menu skips the question that Escape asks.
                    if (cmdkey == 'q') return Next::leave;
                }
                showmouse();
            }
        }
    } while (kcmd < 0 && !automode);
    return Next::pass;
}

// The command tests, in their order, all on the same cmdkey.
Next commandtests() {
    // The tests down to auto-play use this copy, because auto-play replaces cmdkey with F2; the
    // last tests read cmdkey to see that change.
    const int k = cmdkey;
    // After "no" the Escape key matches none of the later tests, so the game simply goes on.
    if (k == kEsc && abortquestion()) return Next::leave;
    if (k == kReturn) placepiece();
    if (k == kF5) twoplaymode = static_cast<int16_t>(1 - twoplaymode);
    if (k == kCtrlB) {
        // Switches between 0 and 15.
        bestflag = static_cast<int16_t>(15 - bestflag);
        getpal(12);
        printwside(bestflag ? "Best Line ON." : "Best Line off.", 6);
        getpal(14);
    }
    if (k == kF7) {
        soundflag = static_cast<int16_t>(1 - soundflag);
        click();
    }
    if (k == kF9) cursorflag = static_cast<int16_t>(1 - cursorflag);
    if (k == 'm') togglepalette();
    if (k == 'e') setsquare(0);
    if (k == 'k') setsquare(-4);
    if (k == 'w') setsquare(1);
    if (k == 'b') setsquare(2);
    if (k == 'x') ccolor = static_cast<int16_t>(3 - ccolor);
    // Editing a square or changing the side to move starts a new record: the board is saved as the
    // initial position and the earlier moves are dropped, since they no longer lead to it. With
    // fullgame at 0 the listing takes its starting squares from initbrd.
    if (inchr("kewbx", k) >= 0) {
        saveinitbrd();
        initcolor = ccolor;
        totaltime = 0;
        timermoves = 0;
        fullgame = 0;
        ngame = 0;
    }
    if (k == 'o') {
        outputgame();
        drawboard();
    }
    if (k == 'r') {
        replaygame(1);
        printwside("", 18);
    }
    if (k == 'c') comment();
    if (k == 's') savecommand();
    if (k == 'l') loadcommand();
    // Goes up in fives and wraps: 145 gives (29 + 1) % 30, which is 0. A value between steps is
    // rounded down first, so 12 becomes 15.
    if (k == kF4 || k == 'i') iqcutoff = static_cast<int16_t>(((iqcutoff / 5 + 1) % 30) * 5);
    if (k == 'u') undomove();
    if (k == 'v') {
        // An empty name loads nothing; the replay still goes by diskerror.
        loadcommand();
        if (diskerror == 0) {
            replaygame(1);
            printwside("", 18);
        }
    }
    if (k == 'p' || k == kF1) passorshow();
    if (k == '+' || k == '-') steptime(k);
    if (k == '/') toggleswitch();
    // The tests below see this at once, so the first automatic move is made in the same pass.
    if (k == kF3) automode = 1;
    if (automode) cmdkey = kF2;
    // The computer moves for whichever side is to move, then the turn changes. Repeated by
    // auto-play, this makes it play both colours.
    if (cmdkey == kF2 || cmdkey == 'g') {
        execcomp();
        ccolor = static_cast<int16_t>(3 - ccolor);
    }
    // Auto-play has turned the key into F2 by now: a menu pick during it
    // shows no page.
    if (cmdkey == kF7) diagnostics();
    if (cmdkey == kF10) {
        helpscreen();
        hardscroll(1);
        return Next::boardpass;
    }
    return Next::pass;
}

// One round of the game. The pieces are counted first, because the test for the end of the game
// needs fresh totals.
Next commandpass() {
    countpieces();
    if (nwhite + nblack >= nempty || npass > 1) {
        gameover();
        // Without this auto-play would go on asking for moves in a finished game.
        automode = 0;
    }
    cmdkey = 0;
    statline();
    syncfly();
    if (!automode && cursorflag) bputat(pxpos, pypos, 4);
    showmouse();

    if (waitcommand() == Next::leave) return Next::leave;

    hidemouse();
    // The cursor scan codes sit at 8 to 15 in the table, in the order of the digits, so this maps
    // both sets to directions 0 to 7. '+' at 16 becomes 8 and is no direction.
    if (kcmd > 7) kcmd = static_cast<int16_t>(kcmd - 8);
    if (cursorflag) bputat(pxpos, pypos, -1);

    // During auto-play kcmd can still be -1, which must not index the direction tables.
    if (kcmd < 8 && !automode) {
        pxpos = static_cast<int16_t>(pxpos + hxdir[kcmd]);
        pypos = static_cast<int16_t>(pypos + hydir[kcmd]);
        // A step off the board is taken back on both axes, so a diagonal step at the edge does not
        // slide along it.
        if (pxpos < 1 || pxpos > boardx || pypos < 1 || pypos > boardy) {
            pxpos = static_cast<int16_t>(pxpos - hxdir[kcmd]);
            pypos = static_cast<int16_t>(pypos - hydir[kcmd]);
        }
        return Next::pass;
    }
    return commandtests();
}

}  // namespace

void game() {
    gamenote[0] = 0;
    newboard();
    initcolor = ccolor;
    setalleval();
    pxpos = static_cast<int16_t>(boardx / 2);
    pypos = static_cast<int16_t>(boardy / 2);
    ccolor = 2;
    hardscroll(1);
    if (mouseflag) smouse(0);
    twoplaymode = 0;

    for (;;) {
        drawboard();
        Next next;
        // Ordinary passes repeat without a full redraw; boardpass ends this inner loop so that
        // drawboard runs again.
        while ((next = commandpass()) == Next::pass) {
        }
        if (next == Next::leave) return;
    }
}

// Tests each empty square for the side to move and marks the legal ones, then waits for SPACE if
// there were any. Nothing is played, and the count is handed back in islegal.
void passgo() {
    int16_t count = 0;
    for (int y = 1; y <= boardy; ++y) {
        for (int x = 1; x <= boardx; ++x) {
            // This also skips the squares set to -4 with 'k', which are neither empty nor a piece.
            if (board[y * bmult + x] != 0) continue;
            cxpos = static_cast<int16_t>(x);
            cypos = static_cast<int16_t>(y);
            execmove = 0;
            tpos = static_cast<int16_t>(y * bmult + x);
            fevalpos();
            if (islegal) {
                ++count;
                bputat(x, y, 4);
            }
        }
    }
    if (count) {
        glide();
        getpal(12);
        printwside("Try THESE! Hit SPACE.", 5);
        getpal(14);
        pc::setplace(pc::Place::shown);
        while (getkey() != ' ') {
        }
        printwside("", 5);
        drawboard();
    }
    // Set last, because each fevalpos call above overwrites islegal with the verdict on a single
    // square.
    islegal = count;
}

}  // namespace kx
