// Pieces the platform's own files share; not for the game.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Port 3DAh: bit 3 (and bit 0) set during vertical retrace.
uint8_t readstatus();

// Speaker and PIT channel 2.
void speakerwrite61(uint8_t value);
uint8_t speakerread61();
void pitwrite43(uint8_t value);
void pitwrite42(uint8_t value);

// Yields to the next frame or tick, whichever comes first (at most ~15 ms).
void yieldframe();

// Ends an idle print job; called after every pump.
void printertick(int64_t now);

// Calls the Ctrl-C handler if a Ctrl-C came in since the last call.
void checkbreak();

// Time of the last pump, on nowms()'s clock (-1 before the first).
int64_t lastpumpms();

// Each device's part of poweron().
void resetclock();
void resetspeaker();
void resetmouse();
void resetports();
void resetvideo();
void resetfiles();
void resetprinter();
void resetrandom();

#ifdef __EMSCRIPTEN__
// The browser backend's side of files and the printer (web/webpc.cpp): a
// rename that also stores the folder in the browser, and printed text.
int webrename(const char* from, const char* to);
void webprinted(const std::string& text);
#endif

}  // namespace pc
