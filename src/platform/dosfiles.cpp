// DOS file handles over POSIX files. Handles are the platform's own (from 5,
// as DOS hands them out), so a stray handle can never reach stdin or stdout.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/headless.h"
#include "platform/internal.h"
#include "platform/pc.h"

namespace pc {

namespace {
// Slot i of the table is handle 5 + i, so handles run from 5 to 24.
constexpr int firsthandle = 5;
constexpr int nhandles = 20;
// -1 marks a free slot. Each one is written out because 0 is a valid descriptor.
int fds[nhandles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Takes over fd and returns the handle of the first free slot, so the lowest free number is
// reused. A failed open passes through as -1, and with all 20 slots taken fd is closed so that it
// doesn't leak.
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

// The faults a test has asked for, one call each.
int faults[5] = {};

bool faulted(Fileop op) {
    int& e = faults[static_cast<int>(op)];
    if (e == 0) return false;
    errno = e;
    e = 0;
    return true;
}

// Whether fd is the plain file that name still names.
bool stillnamed(int fd, const char* name) {
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::lstat(name, &b) == 0 && S_ISREG(a.st_mode) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// The temporary's lock, taken without waiting: held, it is ours until closed.
// Whoever cannot have it, or finds the name taken by another file meanwhile
// (the temporary done and renamed, or dropped), leaves it alone.
int locktemp(int fd, const char* name) {
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillnamed(fd, name)) {
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    return fd;
}

// A temporary left behind by a save that ended before its rename: its lock
// is free. Opened locked, or -1 (EEXIST while a live save holds it).
int staletemp(const char* name) {
    int fd = ::open(name, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        errno = EEXIST;   // not ours to take (another user's, a folder)
        return -1;
    }
    return locktemp(fd, name);
}
}  // namespace

void failnext(Fileop op, int err) { faults[static_cast<int>(op)] = err; }

int dos_create(const char* name) {
    if (!name || !*name || faulted(Fileop::create)) return -1;
    return adopt(::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

// O_EXCL makes the open fail if the name already exists, where dos_create would empty the file.
int dos_createnew(const char* name) {
    if (!name || !*name) return -1;
    return adopt(::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

int dos_createtemp(const char* name) {
    if (!name || !*name || faulted(Fileop::createtemp)) return -1;
    int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        fd = locktemp(fd, name);
    } else if (errno == EEXIST) {
        fd = staletemp(name);
        if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return -1;
        }
    }
    const int h = adopt(fd);
    if (h < 0 && fd >= 0) errno = EMFILE;
    return h;
}

int dos_dropstale(const char* name) {
    if (!name || !*name) return -1;
    const int fd = staletemp(name);
    if (fd < 0) return -1;
    const int r = ::unlink(name);
    ::close(fd);
    return r == 0 ? 0 : -1;
}

int dos_dup(int handle) {
    int fd = fdof(handle);
    return fd < 0 ? -1 : adopt(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

int dos_openwrite(const char* name) {
    if (!name || !*name || faulted(Fileop::openwrite)) return -1;
    int fd = ::open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return adopt(fd);
}

int dos_reserve(int handle, int len) {
    int fd = fdof(handle);
    struct stat st;
    if (fd < 0 || len < 0 || ::fstat(fd, &st) != 0) return -1;
    if (faulted(Fileop::reserve)) return -1;
    if (len == 0) return 0;
    const int e = ::posix_fallocate(fd, 0, len);
    if (e == 0) return 0;
    // Whatever was added past the old end goes again; the old bytes stay.
    if (st.st_size < len) (void)::ftruncate(fd, st.st_size);
    errno = e;
    return -1;
}

int dos_truncate(int handle, int len) {
    int fd = fdof(handle);
    if (fd < 0 || len < 0) return -1;
    return ::ftruncate(fd, len) == 0 ? 0 : -1;
}

int dos_open(const char* name) {
    if (!name || !*name) return -1;
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // POSIX lets a directory be opened read-only, so it has to be turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return adopt(fd);
}

// Keeps reading until len bytes are in. A smaller count means the end of the file or an error
// after some bytes; 0 for a nonzero len means the end, and -1 an error before the first byte.
int dos_read(int handle, void* buf, int len) {
    int fd = fdof(handle);
    if (fd < 0 || len < 0 || (!buf && len > 0)) return -1;
    char* p = static_cast<char*>(buf);
    int done = 0;
    while (done < len) {
        ssize_t n = ::read(fd, p + done, static_cast<size_t>(len - done));
        // A signal cut the call short before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? done : -1;
        if (n == 0) break;
        done += static_cast<int>(n);
    }
    return done;
}

int dos_write(int handle, const void* buf, int len) {
    int fd = fdof(handle);
    if (fd < 0 || len < 0 || (!buf && len > 0) || faulted(Fileop::write)) return -1;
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
    // The slot is freed before the close, so the handle is gone even if close reports an error.
    fds[handle - firsthandle] = -1;
    return ::close(fd) == 0 ? 0 : -1;
}

int dos_rename(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return -1;
#ifdef __EMSCRIPTEN__
    return webrename(from, to);
#endif
    // POSIX rename replaces an existing file called "to".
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
