#include "platform/signals.h"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <initializer_list>

namespace pc {

namespace {

void (*restorer)() = nullptr;
volatile sig_atomic_t restoring = 0;

char dropname[PATH_MAX + 32];
volatile sig_atomic_t dropping = 0;

void onsignal(int sig) {
    if (dropping) {
        dropping = 0;
        unlink(dropname);
    }
    if (!restoring) {
        restoring = 1;
        if (restorer) restorer();
    }
    // The handler was reset on entry: this raise ends the program the way
    // the signal would have (status, core dump).
    raise(sig);
}

// SIGXFSZ for a write of our own past the file-size limit (the kernel signs
// it with our own pid): the write then fails and the game says "Save
// Error!". Sent by another process it is a request to end, like the others.
void onfilesize(int sig, siginfo_t* info, void*) {
    if (info != nullptr && (info->si_code > 0 || info->si_pid == getpid())) return;
    signal(sig, SIG_DFL);
    onsignal(sig);
}

}  // namespace

void dropatsignal(const char* name) {
    dropping = 0;
    if (name == nullptr || std::strlen(name) >= sizeof dropname) return;
    std::strcpy(dropname, name);
    dropping = 1;
}

void dropnow() {
    if (dropping) {
        dropping = 0;
        unlink(dropname);
    }
}

void catchsignals(void (*restore)()) {
    restorer = restore;
    struct sigaction sa {};
    sa.sa_handler = onsignal;
    // A stop in the middle of putting the terminal back would leave it
    // half restored.
    sigemptyset(&sa.sa_mask);
    for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) sigaddset(&sa.sa_mask, stop);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    // Every signal whose default is to end the program.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGUSR1, SIGUSR2,
                    SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP, SIGIO,
#ifdef SIGPWR
                    SIGPWR,
#endif
#ifdef SIGSTKFLT
                    SIGSTKFLT,
#endif
                   })
        sigaction(sig, &sa, nullptr);
    // A vanished reader (SIGPIPE) fails the write, which the game reports
    // and plays on.
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, nullptr);
    struct sigaction fsz {};
    fsz.sa_sigaction = onfilesize;
    fsz.sa_mask = sa.sa_mask;
    fsz.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(SIGXFSZ, &fsz, nullptr);
}

}  // namespace pc
