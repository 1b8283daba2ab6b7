#include "game/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/loop.h"
#include "platform/pc.h"
#include "platform/signals.h"
#include "rules/board.h"
#include "rules/record.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace kx {

int16_t diskerror = 0;

namespace {

constexpr int kNoteMax = 169;   // characters of the comment before its zero
constexpr int kFileRecord = 1000;   // a first word above 6000 is no game file
constexpr int kRingMax = (kMaxSize + 2) * (kMaxSize + 2);
// Header, the longest record, trailer, reserved words, the largest position
// and the comment.
constexpr int kSaveBuffer = 2 * (1 + (kRecordSize - 1) + 7 + (kRingMax + 1) + 1) + kNoteMax + 1;

uint8_t savebuf[kSaveBuffer];
uint8_t loadbuf[kFileBuffer];

char destname[PATH_MAX];
char tempname[PATH_MAX + 16];

// Little-endian word i of an image; bytes past the end read as zero, as in
// the cleared load buffer.
int16_t word(const uint8_t* buf, int len, int i) {
    const int o = 2 * i;
    const int lo = o < len ? buf[o] : 0;
    const int hi = o + 1 < len ? buf[o + 1] : 0;
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

int clamplen(int len) {
    if (len < 0) return 0;
    return len > kFileBuffer ? kFileBuffer : len;
}

bool writeall(int handle, const uint8_t* buf, int len) {
    int done = 0;
    while (done < len) {
        const int w = pc::dos_write(handle, buf + done, len - done);
        if (w <= 0) return false;
        done += w;
    }
    return true;
}

enum class Temp { made, busy, shut, failed };

constexpr int kTemps = 100;   // temporaries a name may have at once

bool tempnamed(const char* dest, int k) {
    const int r = std::snprintf(tempname, sizeof tempname, "%s.kx%d~", dest, k);
    return r >= 0 && r < static_cast<int>(sizeof tempname);
}

// A new file beside dest, owned while it is written, so that two saves to
// the same name never share one: each writes its own and the last rename
// wins whole. One left by a save that was killed is taken over (met tells
// that one was seen). shut when the folder takes no new file (another
// user's); failed when the disk or the system refused it (full of blocks or
// of inodes, no handle left).
Temp maketemp(const char* dest, int& handle, bool& met) {
    met = false;
    for (int k = 0; k < kTemps; ++k) {
        if (!tempnamed(dest, k)) return Temp::failed;
        met = met || access(tempname, F_OK) == 0;
        handle = pc::dos_createtemp(tempname);
        if (handle >= 0) return Temp::made;
        if (errno == EACCES || errno == EPERM) return Temp::shut;
        if (errno != EEXIST) return Temp::failed;
    }
    return Temp::busy;
}

// The temporaries of dest that killed saves left behind, but the one in use.
void dropstale(const char* dest) {
    char mine[sizeof tempname];
    std::memcpy(mine, tempname, sizeof mine);
    for (int k = 0; k < kTemps; ++k)
        if (tempnamed(dest, k) && std::strcmp(tempname, mine) != 0) pc::dos_dropstale(tempname);
    std::memcpy(tempname, mine, sizeof mine);
}

// Where no file can be made beside it, the file itself is written over,
// but only once room for all of the new bytes is made: a disk too full for
// them leaves the old file whole. What was longer in it is cut afterwards.
void saveinplace(const char* dest, const uint8_t* buf, int len) {
    const int h = pc::dos_openwrite(dest);
    if (h < 0) return;
    const bool written = pc::dos_reserve(h, len) == 0 && writeall(h, buf, len) && pc::dos_truncate(h, len) == 0;
    const bool closed = pc::dos_close(h) == 0;
    if (written && closed) diskerror = 0;
}

}  // namespace

void fsavedata(const char* name, const uint8_t* buf, int len) {
    diskerror = 1;
    if (name == nullptr || name[0] == 0 || len < 0) return;

    // Only into plain files: a folder is no file, and a device (a terminal,
    // a disk) must neither be replaced by the new file nor written into.
    struct stat st;
    const bool exists = stat(name, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return;
    // A write-protected file stays as it is, as the create would leave it.
    if (exists && access(name, W_OK) != 0) return;

    // Through a link the file it names is replaced, not the link.
    const char* dest = name;
    if (exists && realpath(name, destname) != nullptr) dest = destname;
    int h = -1;
    bool met = false;
    const Temp made = maketemp(dest, h, met);
    if (made == Temp::shut && exists) {
        saveinplace(dest, buf, len);
        return;
    }
    if (made != Temp::made) return;
    // A second handle holds the temporary's lock until it is renamed or
    // removed, so that no other save takes it for one a killed save left.
    const int keep = pc::dos_dup(h);

    // A signal while the new file is half written takes it away with it.
    pc::dropatsignal(tempname);
    const bool written = keep >= 0 && writeall(h, buf, len);
    const bool closed = pc::dos_close(h) == 0;
    if (!written || !closed) {
        pc::dos_delete(tempname);
        pc::dropatsignal(nullptr);
        pc::dos_close(keep);
        return;
    }
    if (exists) chmod(tempname, st.st_mode & 07777);
    const bool moved = pc::dos_rename(tempname, dest) == 0;
    if (!moved) pc::dos_delete(tempname);
    pc::dropatsignal(nullptr);
    pc::dos_close(keep);
    if (moved) diskerror = 0;
    if (met) dropstale(dest);
}

int floaddata(const char* name, uint8_t* buf, int len) {
    diskerror = 1;
    if (name == nullptr || name[0] == 0) return 0;
    // Only plain files: a folder cannot be read and a pipe could wait forever.
    struct stat st;
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    const int h = pc::dos_open(name);
    if (h < 0) return 0;
    int total = 0;
    while (total < len) {
        const int r = pc::dos_read(h, buf + total, len - total);
        if (r < 0) {
            pc::dos_close(h);
            return 0;
        }
        if (r == 0) break;
        total += r;
    }
    pc::dos_close(h);
    diskerror = 0;
    return total;
}

const char* checkgame(const uint8_t* buf, int len) {
    len = clamplen(len);
    const int w0 = word(buf, len, 0);
    if (w0 < 5000 || w0 > 6000) return "not a game file";
    const int n = w0 - 5000;
    if (2 * (n + 6) > len) return "file ends before the board size";
    const int bx = word(buf, len, n + 1);
    if (bx < 4 || bx > kMaxSize) return "board size out of range";
    if (word(buf, len, n + 2) != bx) return "board not square";
    const int shape = word(buf, len, n + 3);
    if (shape < 0 || shape > 15) return "corner shape out of range";
    // The record's entries are not checked: the replay ends at the first
    // one that is no move of this game.
    if (word(buf, len, n + 4) != 0) return nullptr;

    const int ic = word(buf, len, n + 5);
    if (ic != 1 && ic != 2) return "bad side to move";
    const int stride = bx + 2;
    const int b = stride * stride;
    if (2 * (n + 9 + b) > len) return "file ends inside the position";
    for (int i = 0; i <= b; ++i) {
        const int code = word(buf, len, n + 8 + i);
        if (code != 0 && code != 1 && code != 2 && code != -4) return "bad square code";
        const int x = i % stride, y = i / stride;
        const bool ring = i < b && (x == 0 || y == 0 || x == stride - 1 || y == stride - 1);
        if (ring && code != -4) return "border square not removed";
    }
    return nullptr;
}

void installgame(const uint8_t* buf, int len) {
    if (checkgame(buf, len) != nullptr) return;
    len = clamplen(len);
    const int n = word(buf, len, 0) - 5000;
    boardx = word(buf, len, n + 1);
    boardy = word(buf, len, n + 2);
    bmult = static_cast<int16_t>(boardx + 2);
    cornmode = word(buf, len, n + 3);
    newboard();
    ngame = static_cast<int16_t>(n);
    for (int i = 1; i <= n; ++i) mgame[i] = word(buf, len, i);
    fullgame = word(buf, len, n + 4) != 0 ? 1 : 0;
    int note = 2 * (n + 10);
    if (!fullgame) {
        const int b = bmult * bmult;
        initcolor = word(buf, len, n + 5);
        for (int i = 0; i <= b; ++i) board[i] = initbrd[i] = word(buf, len, n + 8 + i);
        note += 2 * b;
    }
    int k = 0;
    while (k < kNoteMax && note + k < len && buf[note + k] != 0) {
        gamenote[k] = static_cast<char>(buf[note + k]);
        ++k;
    }
    gamenote[k] = 0;
    replaygame(0);
}

// The entries a file keeps: at most kFileRecord, since a load takes no more.
// Passes made after the end fill a longer record; those before the last
// entry go first, newest first, which changes neither the position nor the
// side to move that a load replays to. -1 if even that is not enough.
static int16_t saverec[kRecordSize];

static int filerecord() {
    int n = ngame;
    if (n < 0) n = 0;
    if (n > kRecordSize - 1) n = kRecordSize - 1;
    int drop = n - kFileRecord;
    int keep = 0;
    for (int i = n; i >= 1; --i) {
        const bool pass = (mgame[i] & 1023) == 0;
        if (drop > 0 && pass && i < n) {
            --drop;
            continue;
        }
        saverec[keep++] = mgame[i];
    }
    if (drop > 0) return -1;
    for (int i = 0, j = keep - 1; i < j; ++i, --j) {
        const int16_t t = saverec[i];
        saverec[i] = saverec[j];
        saverec[j] = t;
    }
    return keep;
}

void savegame() {
    const int n = filerecord();
    if (n < 0) {
        diskerror = 1;
        prints("Save Error!\n");
        return;
    }
    int pos = 0;
    auto put = [&pos](int v) {
        savebuf[pos++] = static_cast<uint8_t>(v & 0xFF);
        savebuf[pos++] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    put(n + 5000);
    for (int i = 0; i < n; ++i) put(saverec[i]);
    put(boardx);
    put(boardy);
    put(cornmode);
    put(fullgame ? 1 : 0);
    put(initcolor);
    put(0);
    put(0);
    if (!fullgame) {
        const int b = (boardx + 2) * (boardx + 2);
        for (int i = 0; i <= b; ++i) put(initbrd[i]);
        put(0);
    } else {
        put(0);
        put(0);
    }
    for (int k = 0; k < kNoteMax && gamenote[k] != 0; ++k) savebuf[pos++] = static_cast<uint8_t>(gamenote[k]);
    savebuf[pos++] = 0;
    fsavedata(gin, savebuf, pos);
    if (diskerror) prints("Save Error!\n");
}

void loadgame() {
    std::memset(loadbuf, 0, sizeof loadbuf);
    const int len = floaddata(gin, loadbuf, kFileBuffer);
    if (diskerror) {
        prints("Load Error!\n");
        return;
    }
    // Not a game file, or one whose fields are out of range: the current
    // game stays as it was, without a message.
    if (checkgame(loadbuf, len) != nullptr) return;
    installgame(loadbuf, len);
    clrvdu();
    initsprites(0);
    pxpos = pypos = 1;
    drawboard();
}

}  // namespace kx
