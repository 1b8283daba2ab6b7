// Leaving the machine as found when a signal ends the program.
#pragma once

namespace pc {

// Installs handlers for every signal that ends the program (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
// SIGIO, SIGPWR, SIGXCPU, SIGXFSZ sent by a process) and for crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGSYS, SIGTRAP, SIGSTKFLT): each calls restore (which must be
// async-signal-safe; nullptr for none) once and then dies of the same signal
// as it would have. SIGPIPE, and SIGXFSZ raised by the kernel at the
// file-size limit, are passed over, so that a vanished reader (a print
// spooler) or a full quota fails a write rather than ending the game.
void catchsignals(void (*restore)());

// A file that a signal ending the program now must not leave behind (a save
// half written under a temporary name); nullptr when there is none. The
// handlers remove it before anything else.
void dropatsignal(const char* name);
// Removes that file now: for the ways out that are not signals (Ctrl-C, the
// window's close button), which end the program through quit.
void dropnow();

}  // namespace pc
