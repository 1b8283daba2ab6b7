// DOS file handles over POSIX files. Handles are the platform's own (from 5,
// as DOS hands them out), so a stray handle can never reach stdin or stdout.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/internal.h"
#include "platform/pc.h"

namespace pc {

namespace {
constexpr int firsthandle = 5;
constexpr int nhandles = 20;
int fds[nhandles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

int adopt(int fd) {
    if (fd < 0) return -1;
    for (int i = 0; i < nhandles; ++i) {
        if (fds[i] < 0) {
            fds[i] = fd;
            return firsthandle + i;
        }
    }
    ::close(fd);
    return -1;
}

int fdof(int handle) {
    int i = handle - firsthandle;
    return i >= 0 && i < nhandles ? fds[i] : -1;
}
}  // namespace

int dos_create(const char* name) {
    if (!name || !*name) return -1;
    return adopt(::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

int dos_createnew(const char* name) {
    if (!name || !*name) return -1;
    return adopt(::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

int dos_open(const char* name) {
    if (!name || !*name) return -1;
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return adopt(fd);
}

int dos_read(int handle, void* buf, int len) {
    int fd = fdof(handle);
    if (fd < 0 || len < 0 || (!buf && len > 0)) return -1;
    char* p = static_cast<char*>(buf);
    int done = 0;
    while (done < len) {
        ssize_t n = ::read(fd, p + done, static_cast<size_t>(len - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? done : -1;
        if (n == 0) break;
        done += static_cast<int>(n);
    }
    return done;
}

int dos_write(int handle, const void* buf, int len) {
    int fd = fdof(handle);
    if (fd < 0 || len < 0 || (!buf && len > 0)) return -1;
    const char* p = static_cast<const char*>(buf);
    int done = 0;
    while (done < len) {
        ssize_t n = ::write(fd, p + done, static_cast<size_t>(len - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done ? done : -1;   // a full disk writes fewer bytes
        done += static_cast<int>(n);
    }
    return done;
}

int dos_close(int handle) {
    int fd = fdof(handle);
    if (fd < 0) return -1;
    fds[handle - firsthandle] = -1;
    return ::close(fd) == 0 ? 0 : -1;
}

int dos_rename(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return -1;
#ifdef __EMSCRIPTEN__
    return webrename(from, to);
#endif
    return std::rename(from, to) == 0 ? 0 : -1;
}

int dos_delete(const char* name) {
    if (!name || !*name) return -1;
    return ::unlink(name) == 0 ? 0 : -1;
}

void resetfiles() {
    for (int& fd : fds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace pc
