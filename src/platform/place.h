// Where the program waits for input. Each of the game's waits names itself
// here before it polls, so that a backend offering keys on the screen (the
// page) can show the ones read there. Nothing else reads it: the window and
// the terminal behave the same with it as without it.
#pragma once

namespace pc {

enum class Place {
    none,      // not waiting for input
    start,     // the display-mode question: T, C, E, V, SPACE
    title,     // the title screen and its set-up keys
    game,      // the game's command keys, the board shown
    think,     // the computer's search: ESC abandons it, Ctrl-F plays
    autoplay,  // auto-play, between and during its moves
    menu,      // the pop-up menu, open while the right button is held
    name,      // a file name typed on the status column (arg: its length)
    text,      // a line typed on a cleared screen (arg: its length)
    space,     // a page that waits for SPACE
    shown,     // the legal moves marked on the board, waiting for SPACE
    replay,    // a step of the replay: SPACE goes on, ESC stops
    yesno,     // a question answered with y or n (ESC for no)
    choice,    // one of keys, or ESC
    toggle,    // the key after '/': one of keys names a search switch
};

// keys: the keys a question takes, a string that outlives the wait.
void setplace(Place place, const char* keys = "", int arg = 0);
Place placenow();
const char* placekeys();
int placearg();

}  // namespace pc
