// The printer: a print job fed to lpr through a pipe when lpr is on PATH,
// otherwise lines appended to kestrix-printer.txt in the current folder.
#include <fcntl.h>
#include <signal.h>
#ifndef __EMSCRIPTEN__
#include <spawn.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/internal.h"
#include "platform/pc.h"

extern char** environ;

namespace pc {

namespace {
enum class Dest { unknown, lpr, file };
Dest dest = Dest::unknown;
std::string filepath;
std::string line;        // the line being collected
bool jobopen = false;    // lines were sent since the last close
int pipefd = -1;
pid_t child = -1;
FILE* file = nullptr;
int64_t lastchar = 0;

#ifndef __EMSCRIPTEN__
bool onpath(const char* prog) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs(path);
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string full = (dir.empty() ? std::string(".") : dir) + "/" + prog;
        struct stat st;
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
#endif

void decide() {
    if (dest != Dest::unknown) return;
    char cwd[4096];
    filepath = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/kestrix-printer.txt" : "kestrix-printer.txt";
#ifdef __EMSCRIPTEN__
    // The page keeps what is printed for its Printout button.
    filepath = "/tmp/kestrix-printer.txt";
    dest = Dest::file;
#else
    dest = onpath("lpr") ? Dest::lpr : Dest::file;
#endif
    // Once a process, however often the destination is decided again.
    static const int closeatexit = std::atexit(printerclose);
    (void)closeatexit;
}

void reap() {
    if (child > 0 && ::waitpid(child, nullptr, WNOHANG) != 0) child = -1;
}

bool startlpr() {
#ifdef __EMSCRIPTEN__
    return false;   // no processes in a browser
#else
    reap();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    char prog[] = "lpr";
    char* argv[] = {prog, nullptr};
    pid_t pid;
    int rc = ::posix_spawnp(&pid, prog, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return false;
    }
    ::signal(SIGPIPE, SIG_IGN);   // a dead lpr must not take the game with it
    pipefd = fds[1];
    child = pid;
    return true;
#endif
}

bool writeall(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int failures = 0;        // lines that could not be written

// Only into a plain file: a FIFO of that name would wait for a reader for
// good, a folder or a device is no printer.
FILE* openfile() {
    const int fd = ::open(filepath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    FILE* f = ::fdopen(fd, "a");
    if (!f) ::close(fd);
    return f;
}

void tofile(const std::string& s) {
#ifdef __EMSCRIPTEN__
    webprinted(s);
#endif
    if (!file) file = openfile();
    if (!file || std::fwrite(s.data(), 1, s.size(), file) != s.size() || std::fflush(file) != 0) ++failures;
}

void flushline() {
    if (line.empty()) return;
    jobopen = true;
    if (dest == Dest::lpr) {
        if ((pipefd >= 0 || startlpr()) && writeall(pipefd, line)) {
            line.clear();
            return;
        }
        // lpr is gone: the rest of the listing goes to the file.
        if (pipefd >= 0) ::close(pipefd);
        pipefd = -1;
        dest = Dest::file;
    }
    tofile(line);
    line.clear();
}
}  // namespace

void printer(uint8_t c) {
    decide();
    lastchar = nowms();
    line.push_back(static_cast<char>(c));
    if (c == '\n' || line.size() >= 4096) flushline();
}

int printerfailures() { return failures; }

std::string printerdest() {
    decide();
#ifdef __EMSCRIPTEN__
    return "kestrix-printer.txt: Printout button";
#endif
    return dest == Dest::lpr ? "lpr" : filepath;
}

void printerclose() {
    flushline();
    if (pipefd >= 0) {
        ::close(pipefd);
        pipefd = -1;
        reap();
    }
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    jobopen = false;
}

void printertick(int64_t now) {
    if ((jobopen || !line.empty()) && now - lastchar >= 1000) printerclose();
}

// What was collected but not ended is dropped, not printed; the next line
// looks for lpr and the current folder again.
void resetprinter() {
    line.clear();
    printerclose();
    dest = Dest::unknown;
    failures = 0;
}

}  // namespace pc
