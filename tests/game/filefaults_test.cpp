// Saves and loads when the disk, the folder or the file misbehaves: a full
// disk, files another user protected, a file changed behind the program's
// back, the current folder removed, a signal in the middle of a save. Each
// time the right message, the game unchanged and the old file intact.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/files.h"
#include "game/loop.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "platform/signals.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "session.h"
#include "testscreen.h"

namespace {

using namespace kx;
using Bytes = std::vector<uint8_t>;

void newgame(int size) {
    boardx = boardy = static_cast<int16_t>(size);
    bmult = static_cast<int16_t>(size + 2);
    cornmode = 0;
    newboard();
    initcolor = ccolor = 2;
    gamenote[0] = 0;
}

void play(int x, int y) {
    cxpos = static_cast<int16_t>(x);
    cypos = static_cast<int16_t>(y);
    putpiece(x, y, ccolor, 0);
    ASSERT_TRUE(islegal) << x << "," << y;
    ccolor = static_cast<int16_t>(3 - ccolor);
}

// What a failed load or save must leave alone.
struct State {
    int16_t size, n, colour;
    std::vector<int16_t> brd, rec;
    std::string note;
    bool operator==(const State&) const = default;
};

State capture() {
    return {boardx, ngame, ccolor, std::vector<int16_t>(board, board + bmult * bmult),
            std::vector<int16_t>(mgame + 1, mgame + 1 + ngame), gamenote};
}

bool shown(const char* text) { return testscreen::all().find(text) != std::string::npos; }

std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..") && std::strcmp(e->d_name, "lost+found"))
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body in a child process that is no longer root (root may write
// anywhere); the child's exit status, or -1 when it could not give up root.
int asnobody(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -3;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

// Runs body in a child process with a small disk of its own: a tmpfs with
// these options over the folder `at`, mounted in the child's own mount
// namespace so that it goes with the child. As root directly; otherwise in
// a user namespace, where the system allows one. The child's exit status,
// or -1 when no disk could be had.
int onsmalldisk(const std::string& at, const char* options, const std::function<int()>& body) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    const pid_t pid = fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) ::close(fd);
            return ok;
        };
        if (uid != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(100);
            if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                _exit(100);
        } else if (unshare(CLONE_NEWNS) != 0) {
            _exit(100);
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(100);
        if (mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) != 0) _exit(100);
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -3;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

class FileFaults : public ::testing::Test {
protected:
    void SetUp() override {
        pc::setmode(3);
        dir = testscreen::scratchdir();
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        ASSERT_NE(getcwd(home, sizeof home), nullptr);
    }
    void TearDown() override {
        if (chdir(home) != 0) ADD_FAILURE() << "cannot go back to " << home;
        if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
        testscreen::removeall(dir);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    static void name(const std::string& p) {
        ASSERT_LT(p.size(), sizeof gin);
        std::strcpy(gin, p.c_str());
    }
    // A small disk of its own (root only); empty when none can be mounted.
    std::string smalldisk() {
        const std::string disk = path("disk");
        if (geteuid() != 0 || mkdir(disk.c_str(), 0755) != 0) return "";
        if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) return "";
        mounted = disk;
        return disk;
    }

    std::string dir, mounted;
    char home[4096];
};

TEST_F(FileFaults, FullDiskGivesSaveErrorAndKeepsTheOldFile) {
    const std::string disk = smalldisk();
    if (disk.empty()) GTEST_SKIP() << "no small disk to fill (needs root and tmpfs)";
    newgame(8);
    play(4, 3);
    name(disk + "/game");
    savegame();
    ASSERT_EQ(diskerror, 0);
    const Bytes old = testscreen::readfile(disk + "/game");

    // Fill the disk to its last byte.
    const int fd = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);

    play(3, 3);
    std::strcpy(gamenote, "a longer game than the disk has room for");
    const State before = capture();
    for (const char* file : {"game", "new"}) {
        SCOPED_TRACE(file);
        pc::setmode(3);
        name(disk + "/" + file);
        savegame();
        EXPECT_EQ(diskerror, 1);
        EXPECT_TRUE(shown("Save Error!"));
        EXPECT_TRUE(capture() == before) << "a failed save changed the game";
        EXPECT_EQ(testscreen::readfile(disk + "/game"), old) << "the old file was damaged";
        EXPECT_EQ(listing(disk), (std::vector<std::string>{"filler", "game"})) << "something half written is left";
    }

    // Room again: the same save goes through and loads back.
    ASSERT_EQ(unlink((disk + "/filler").c_str()), 0);
    name(disk + "/game");
    savegame();
    EXPECT_EQ(diskerror, 0);
    newgame(8);
    loadgame();
    EXPECT_EQ(diskerror, 0);
    EXPECT_TRUE(capture() == before);
}

// A disk with neither an inode nor a block left: no temporary can be made
// beside the game, and the old file must stay as it was, byte for byte,
// rather than be emptied to be written in place.
TEST_F(FileFaults, NoInodeAndNoBlockLeftKeepsTheOldFile) {
    const std::string disk = path("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    newgame(8);
    play(4, 3);
    const int status = onsmalldisk(disk, "size=64k,nr_inodes=32", [&] {
        name(disk + "/game");
        savegame();
        if (diskerror != 0) return 1;
        const Bytes old = testscreen::readfile(disk + "/game");
        // Every block into one file, then every inode into empty ones.
        const int fd = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return 2;
        char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        while (::write(fd, block, 1) > 0) {
        }
        ::close(fd);
        for (int i = 0;; ++i) {
            const int e = ::open((disk + "/i" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
            if (e < 0) break;
            ::close(e);
        }
        const std::vector<std::string> full = listing(disk);
        play(3, 3);
        std::strcpy(gamenote, "a longer game than the disk has room for");
        const State before = capture();
        for (const char* file : {"game", "new"}) {
            pc::setmode(3);
            name(disk + "/" + file);
            savegame();
            if (diskerror != 1 || !shown("Save Error!")) return 3;
            if (!(capture() == before)) return 4;
            if (testscreen::readfile(disk + "/game") != old) return 5;
            if (listing(disk) != full) return 6;
        }
        return 0;
    });
    if (status == -1) GTEST_SKIP() << "no small disk to fill: needs root, or a user namespace to mount a tmpfs in";
    EXPECT_EQ(status, 0) << "1: the first save, 2: filling the disk, 3: no Save Error!, 4: the game changed, 5: the "
                            "old file damaged, 6: something half written left";
}

// Faults of the disk and the folder as the file services report them. Where
// a temporary cannot be made beside the game, only a folder that takes no
// new file lets the save write over the old one, and only once the new
// bytes are sure to fit; every other fault leaves the old file whole.
TEST_F(FileFaults, FaultsOfTheDiskNeverDamageTheOldFile) {
    enum Outcome { saved, kept };
    const struct {
        const char* what;
        std::vector<std::pair<pc::Fileop, int>> faults;
        Outcome outcome;
    } cases[] = {
        {"no inode left", {{pc::Fileop::createtemp, ENOSPC}}, kept},
        {"no quota left", {{pc::Fileop::createtemp, EDQUOT}}, kept},
        {"no handle left", {{pc::Fileop::createtemp, EMFILE}}, kept},
        {"no block left for the new bytes", {{pc::Fileop::write, ENOSPC}}, kept},
        {"a folder that takes no new file", {{pc::Fileop::createtemp, EACCES}}, saved},
        {"not permitted in the folder", {{pc::Fileop::createtemp, EPERM}}, saved},
        {"that folder, and no room for the new bytes",
         {{pc::Fileop::createtemp, EACCES}, {pc::Fileop::reserve, ENOSPC}}, kept},
        {"that folder, and the file will not open", {{pc::Fileop::createtemp, EACCES}, {pc::Fileop::openwrite, EIO}},
         kept},
    };
    // The old game is the longer one: written over in place, it is cut to
    // the new game's length.
    newgame(8);
    play(4, 3);
    play(3, 3);
    std::strcpy(gamenote, "the old game, with a comment");
    name(path("game"));
    savegame();
    ASSERT_EQ(diskerror, 0);
    const Bytes old = testscreen::readfile(path("game"));
    newgame(6);
    play(3, 2);
    name(path("new"));
    savegame();
    ASSERT_EQ(diskerror, 0);
    const Bytes fresh = testscreen::readfile(path("new"));
    ASSERT_EQ(unlink(path("new").c_str()), 0);
    ASSERT_LT(fresh.size(), old.size());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testscreen::writefile(path("game"), old);
        pc::setmode(3);
        for (const auto& [op, err] : c.faults) pc::failnext(op, err);
        name(path("game"));
        savegame();
        for (const auto& f : c.faults) pc::failnext(f.first, 0);
        if (c.outcome == saved) {
            EXPECT_EQ(diskerror, 0);
            EXPECT_FALSE(shown("Save Error!"));
            EXPECT_EQ(testscreen::readfile(path("game")), fresh);
        } else {
            EXPECT_EQ(diskerror, 1);
            EXPECT_TRUE(shown("Save Error!"));
            EXPECT_EQ(testscreen::readfile(path("game")), old) << "the old file was damaged";
        }
        EXPECT_EQ(listing(dir), std::vector<std::string>{"game"}) << "something half written is left";
    }
}

// A save killed while it writes leaves its temporary behind, and a hundred
// of them once took every name a save could use. Temporaries no live save
// holds are taken over or removed: the next save succeeds and leaves none.
TEST_F(FileFaults, TemporariesOfKilledSavesNeverBlockASave) {
    const std::string target = path("game");
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"a save killed while it wrote",
         [&] {
             const pid_t pid = fork();
             ASSERT_GE(pid, 0);
             if (pid == 0) {
                 // The file size limit stops the write part way; the
                 // program is killed there, before anything tidies up.
                 signal(SIGXFSZ, [](int) { raise(SIGKILL); });
                 rlimit lim{16, 16};
                 if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
                 std::strcpy(gamenote, "longer than sixteen bytes");
                 std::strcpy(gin, target.c_str());
                 savegame();
                 _exit(4);
             }
             int st = 0;
             ASSERT_EQ(waitpid(pid, &st, 0), pid);
             ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << st;
             ASSERT_EQ(listing(dir), (std::vector<std::string>{"game", "game.kx0~"}));
         }},
        {"a hundred left behind",
         [&] {
             for (int k = 0; k < 100; ++k)
                 testscreen::writefile(target + ".kx" + std::to_string(k) + "~", Bytes{'o', 'l', 'd'});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testscreen::removeall(dir);
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        newgame(8);
        play(4, 3);
        name(target);
        savegame();
        ASSERT_EQ(diskerror, 0);
        c.leave();
        play(3, 3);
        const State saved = capture();
        pc::setmode(3);
        savegame();
        EXPECT_EQ(diskerror, 0);
        EXPECT_FALSE(shown("Save Error!"));
        EXPECT_EQ(listing(dir), std::vector<std::string>{"game"}) << "temporaries left";
        newgame(6);
        loadgame();
        EXPECT_EQ(diskerror, 0);
        EXPECT_TRUE(capture() == saved);
    }
}

TEST_F(FileFaults, ProtectedFilesOfAnotherUser) {
    // A folder anyone may write into, holding a write-protected game and an
    // unreadable one.
    const std::string open = path("open");
    ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    newgame(8);
    play(4, 3);
    name(open + "/locked");
    savegame();
    ASSERT_EQ(diskerror, 0);
    const Bytes locked = testscreen::readfile(open + "/locked");
    ASSERT_EQ(chmod((open + "/locked").c_str(), 0444), 0);
    testscreen::writefile(open + "/secret", locked);
    ASSERT_EQ(chmod((open + "/secret").c_str(), 0), 0);

    play(5, 3);
    const State before = capture();
    const int status = asnobody([&] {
        pc::setmode(3);
        std::strcpy(gin, (open + "/locked").c_str());
        savegame();
        if (diskerror != 1) return 1;
        if (!shown("Save Error!")) return 2;
        if (!(capture() == before)) return 3;
        pc::setmode(3);
        std::strcpy(gin, (open + "/secret").c_str());
        loadgame();
        if (diskerror != 1) return 4;
        if (!shown("Load Error!")) return 5;
        if (!(capture() == before)) return 6;
        // The game goes on: a save beside them works.
        std::strcpy(gin, (open + "/mine").c_str());
        savegame();
        return diskerror == 0 ? 0 : 7;
    });
    if (status == -1) GTEST_SKIP() << "cannot give up root";
    EXPECT_EQ(status, 0) << "1-3: saving over a write-protected file, 4-6: loading an unreadable one, 7: saving "
                            "beside them";
    EXPECT_EQ(testscreen::readfile(open + "/locked"), locked);
    struct stat st;
    ASSERT_EQ(stat((open + "/locked").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(listing(open), (std::vector<std::string>{"locked", "mine", "secret"}));
}

// A writable game in a folder that takes no new file (another user's): the
// save writes it in place, and it loads back. A new name there still fails.
TEST_F(FileFaults, SavingInPlaceWhereNoFileCanBeMadeBesideIt) {
    const std::string shut = path("shut");
    ASSERT_EQ(mkdir(shut.c_str(), 0755), 0);
    testscreen::writefile(shut + "/game", Bytes(300, 'x'));
    ASSERT_EQ(chmod((shut + "/game").c_str(), 0666), 0);
    ASSERT_EQ(chmod(shut.c_str(), 0555), 0);
    newgame(8);
    play(4, 3);
    play(3, 5);
    std::strcpy(gamenote, "abc");
    const State saved = capture();
    const int status = asnobody([&] {
        pc::setmode(3);
        std::strcpy(gin, (shut + "/game").c_str());
        savegame();
        if (diskerror != 0 || shown("Save Error!")) return 1;
        newgame(6);
        loadgame();
        if (diskerror != 0 || !(capture() == saved)) return 2;
        std::strcpy(gin, (shut + "/other").c_str());
        savegame();
        return diskerror == 1 && shown("Save Error!") ? 0 : 3;
    });
    if (status == -1) GTEST_SKIP() << "cannot give up root";
    EXPECT_EQ(status, 0) << "1: the save in place, 2: loading it back, 3: a new name in that folder";
    EXPECT_EQ(testscreen::readfile(shut + "/game").size(), 28u);
    EXPECT_EQ(listing(shut), std::vector<std::string>{"game"});
}

// Two programs saving to one name at the same moment: every save is told the
// truth, and the file left is one of the two games, whole.
TEST_F(FileFaults, TwoSavesToOneNameAtOnce) {
    const std::string target = path("game");
    auto saver = [&](int size) {
        return [&, size] {
            newgame(size);
            play(size / 2, size / 2 - 1);
            for (int i = 0; i < 300; ++i) {
                std::strcpy(gin, target.c_str());
                savegame();
                if (diskerror != 0) return 1;
            }
            return 0;
        };
    };
    int status[2];
    pid_t pids[2];
    for (int k = 0; k < 2; ++k) {
        pids[k] = fork();
        ASSERT_GE(pids[k], 0);
        if (pids[k] == 0) {
            pc::setmode(3);
            _exit(saver(k == 0 ? 8 : 10)());
        }
    }
    for (int k = 0; k < 2; ++k) {
        int st = 0;
        ASSERT_EQ(waitpid(pids[k], &st, 0), pids[k]);
        status[k] = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    EXPECT_EQ(status[0], 0) << "the first saver was told of an error";
    EXPECT_EQ(status[1], 0) << "the second saver was told of an error";
    const Bytes left = testscreen::readfile(target);
    EXPECT_TRUE(left.size() == 2u * 11 + 1) << left.size();   // one move, no comment, either size
    newgame(6);
    std::strcpy(gin, target.c_str());
    loadgame();
    EXPECT_EQ(diskerror, 0);
    EXPECT_TRUE(boardx == 8 || boardx == 10) << boardx;
    EXPECT_EQ(ngame, 1);
    EXPECT_EQ(listing(dir), std::vector<std::string>{"game"}) << "no temporary left behind";

    // A temporary another saver is writing (it holds its lock) is left alone.
    testscreen::writefile(target + ".kx0~", Bytes{'b', 'u', 's', 'y'});
    const int busy = ::open((target + ".kx0~").c_str(), O_RDWR);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(flock(busy, LOCK_EX), 0);
    newgame(8);
    std::strcpy(gin, target.c_str());
    savegame();
    EXPECT_EQ(diskerror, 0);
    EXPECT_EQ(testscreen::readfile(target + ".kx0~"), (Bytes{'b', 'u', 's', 'y'}));
    EXPECT_EQ(testscreen::readfile(target).size(), 2u * 10 + 1);
    ::close(busy);
}

// The bench reads game files as loading does: a FIFO is refused at once
// instead of waiting for a writer.
TEST_F(FileFaults, BenchRefusesAFifo) {
    const std::string fifo = path("fifo.kxg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string log = path("bench.log");
    const int rc = std::system(("timeout 20 " + std::string(KESTRIX_BINARY) + " --bench " + fifo + " >" + log +
                                " 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_NE(WEXITSTATUS(rc), 124) << "the bench waited on the FIFO";
    EXPECT_NE(WEXITSTATUS(rc), 0);
    const Bytes out = testscreen::readfile(log);
    EXPECT_NE(std::string(out.begin(), out.end()).find("refused"), std::string::npos);
}

TEST_F(FileFaults, FileChangedBetweenSaveAndLoad) {
    // The other game: 6 x 6 with one move.
    newgame(6);
    play(3, 2);
    std::strcpy(gamenote, "other");
    name(path("other"));
    savegame();
    ASSERT_EQ(diskerror, 0);
    const Bytes other = testscreen::readfile(path("other"));

    enum Outcome { loaderror, ignored, otherloads };
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        Outcome outcome;
    };
    const Case cases[] = {
        {"removed", [](const std::string& f) { unlink(f.c_str()); }, loaderror},
        {"replaced by a folder", [](const std::string& f) { unlink(f.c_str()), mkdir(f.c_str(), 0755); }, loaderror},
        {"replaced by a dangling link",
         [this](const std::string& f) { unlink(f.c_str()); EXPECT_EQ(symlink(path("nowhere").c_str(), f.c_str()), 0); }, loaderror},
        {"replaced by text", [](const std::string& f) { testscreen::writefile(f, {'h', 'e', 'l', 'l', 'o', '\n'}); },
         ignored},
        {"emptied", [](const std::string& f) { testscreen::writefile(f, {}); }, ignored},
        {"cut short", [](const std::string& f) { EXPECT_EQ(truncate(f.c_str(), 7), 0); }, ignored},
        {"replaced by another game", [&](const std::string& f) { testscreen::writefile(f, other); }, otherloads},
        {"replaced by a link to another game",
         [this](const std::string& f) { unlink(f.c_str()); EXPECT_EQ(symlink(path("other").c_str(), f.c_str()), 0); }, otherloads},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("game");
        testscreen::removeall(file);
        newgame(8);
        play(4, 3);
        play(3, 3);
        std::strcpy(gamenote, "mine");
        name(file);
        savegame();
        ASSERT_EQ(diskerror, 0);
        c.change(file);
        play(3, 4);
        const State before = capture();
        pc::setmode(3);
        loadgame();
        switch (c.outcome) {
        case loaderror:
            EXPECT_EQ(diskerror, 1);
            EXPECT_TRUE(shown("Load Error!"));
            EXPECT_TRUE(capture() == before);
            break;
        case ignored:
            EXPECT_EQ(diskerror, 0);
            EXPECT_FALSE(shown("Error"));
            EXPECT_TRUE(capture() == before);
            break;
        case otherloads:
            EXPECT_EQ(diskerror, 0);
            EXPECT_EQ(boardx, 6);
            EXPECT_EQ(ngame, 1);
            EXPECT_STREQ(gamenote, "other");
            break;
        }
        // The game goes on: saving under the same name works again.
        if (c.outcome != loaderror || c.what == std::string("removed")) {
            savegame();
            EXPECT_EQ(diskerror, 0);
        }
    }
}

TEST_F(FileFaults, CurrentFolderRemovedWhileTheProgramRuns) {
    const std::string gone = path("gone");
    ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    newgame(8);
    play(4, 3);
    name("game");
    savegame();
    ASSERT_EQ(diskerror, 0);
    ASSERT_EQ(unlink((gone + "/game").c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);

    const State before = capture();
    pc::setmode(3);
    name("game");
    savegame();
    EXPECT_EQ(diskerror, 1);
    EXPECT_TRUE(shown("Save Error!"));
    pc::setmode(3);
    loadgame();
    EXPECT_EQ(diskerror, 1);
    EXPECT_TRUE(shown("Load Error!"));
    EXPECT_TRUE(capture() == before);
    // A name elsewhere still works.
    name(path("kept"));
    savegame();
    EXPECT_EQ(diskerror, 0);
}

// The signal to deliver in the middle of a write.
volatile sig_atomic_t midwrite = 0;
void onfilesize(int) { raise(midwrite); }

TEST_F(FileFaults, SignalDuringASaveLeavesNoHalfWrittenFile) {
    // The file size limit stops the write of the new file part way with
    // SIGXFSZ, whose handler sends the signal under test: it arrives while
    // the new file is half written.
    newgame(8);
    play(4, 3);
    name(path("game"));
    savegame();
    ASSERT_EQ(diskerror, 0);
    const Bytes old = testscreen::readfile(path("game"));
    play(3, 3);
    std::strcpy(gamenote, "this comment makes the file longer than the limit");

    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            pc::catchsignals(nullptr);
            midwrite = sig;
            signal(SIGXFSZ, onfilesize);
            rlimit lim{16, 16};
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
            savegame();
            _exit(4);   // the signal should have ended it
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_EQ(testscreen::readfile(path("game")), old);
        EXPECT_EQ(listing(dir), std::vector<std::string>{"game"}) << "a half-written file is left";
    }
}

class FileFaultsInPlay : public kxtest::Session {};

TEST_F(FileFaultsInPlay, SaveErrorsAndLoadErrorsLetTheGameGoOn) {
    const std::string dir = testscreen::scratchdir();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_EQ(mkdir("folder", 0755), 0);
    h.ext(kxtest::F5);
    h.type("8\r");              // black D3
    h.type("s/dev/full\r");     // a disk with no room
    h.type("sfolder\r");        // a folder, not a file
    h.type("lmissing\r");       // nothing there
    h.type("4\r");              // white C3
    h.type("sgame\r");          // and now it saves
    EXPECT_FALSE(play());
    EXPECT_EQ(kx::diskerror, 0);
    ASSERT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::mgame[1], 4 + 32 * 3 + 2048);
    EXPECT_EQ(kx::mgame[2], 3 + 32 * 3 + 1024);
    EXPECT_EQ(listing(dir), (std::vector<std::string>{"folder", "game"}));
    EXPECT_EQ(testscreen::readfile(dir + "/game").size(), 2u * (2 + 10) + 1);
    testscreen::removeall(dir);
}

}  // namespace
