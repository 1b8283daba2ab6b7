/*
 * Drives saving and loading of games through the same globals the program uses, and checks the
 * bytes on disk as well as the board that comes back. A test sets up a game with newgame,
 * editstart, play or playsome, puts a path in gin, calls savegame or loadgame and then looks at
 * diskerror, the globals and the emulated screen. A load checks the image and replays its record,
 * so the tests compare whole captured states: a refused file must change nothing, an accepted one
 * must give a consistent game. The game state is global and outlives a test, so a game has to be
 * set up before it is used.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/files.h"
#include "game/loop.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "testscreen.h"

namespace {

using namespace kx;
using Bytes = std::vector<uint8_t>;

// Little-endian 16-bit words, then the comment text. Word 0 is 0x138a = 5002, meaning 5000 plus 2
// entries. Entry 1 is 0x0864 = 2148 = 2*1024 + 3*32 + 4, black (2) on row 3, column 4; entry 2 is
// 0x04a3 = 1187 = 1*1024 + 5*32 + 3, white (1) on row 5, column 3. With n entries the trailer
// starts at word n+1 with the two board sizes, and the text of a standard game starts at byte
// 2*(n+10), here 24.
const Bytes kExample = {0x8a, 0x13, 0x64, 0x08, 0xa3, 0x04, 0x08, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00,
                        0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00};

// Starts an empty record on a square board with black (2) to move. The sizes and shape are set
// before newboard is called, and bmult counts one ring square on either side, so size 8 gives rows
// of 10 and square x,y lies at y*10+x.
void newgame(int size, int shape = 0) {
    boardx = boardy = static_cast<int16_t>(size);
    bmult = static_cast<int16_t>(size + 2);
    cornmode = static_cast<int16_t>(shape);
    newboard();
    initcolor = 2;
    ccolor = 2;
    gamenote[0] = 0;
}

// Plays for the side in ccolor and hands the turn over; 3 - ccolor swaps 1 and 2. A fatal
// assertion leaves just this helper, so after an illegal move the turn is not swapped and the
// calling test carries on.
void play(int x, int y) {
    cxpos = static_cast<int16_t>(x);
    cypos = static_cast<int16_t>(y);
    putpiece(x, y, ccolor, 0);
    ASSERT_TRUE(islegal) << "move " << x << "," << y;
    ccolor = static_cast<int16_t>(3 - ccolor);
}

// Tries the move for ccolor without playing it: execmove is 0 while fevalpos runs, and the answer
// comes back in islegal. An occupied or closed square is turned down first. The call overwrites
// cxpos, cypos, tpos, execmove and islegal, so play sets its own coordinates again.
bool legal(int x, int y) {
    if (board[y * bmult + x] != 0) return false;
    cxpos = static_cast<int16_t>(x);
    cypos = static_cast<int16_t>(y);
    tpos = static_cast<int16_t>(y * bmult + x);
    execmove = 0;
    fevalpos();
    return islegal != 0;
}

// Plays up to n entries chosen by a seeded generator, passing where a side
// has no move, until both pass.
void playsome(int n, uint32_t seed) {
    // The standard fixes the output of mt19937, and reducing it with a plain remainder avoids the
    // library-dependent distributions, so a seed gives the same game wherever the rules agree on
    // the legal moves.
    std::mt19937 rng(seed);
    int passes = 0;
    for (int k = 0; k < n && passes < 2; ++k) {
        std::vector<std::pair<int, int>> moves;
        for (int y = 1; y <= boardy; ++y)
            for (int x = 1; x <= boardx; ++x)
                if (legal(x, y)) moves.emplace_back(x, y);
        // A pass is recorded and counts towards n just like a move. Two in a row end the loop; a
        // move in between sets the count back to 0.
        if (moves.empty()) {
            ++passes;
            ++npass;
            putpass();
            ccolor = static_cast<int16_t>(3 - ccolor);
            continue;
        }
        passes = 0;
        const auto [x, y] = moves[rng() % moves.size()];
        play(x, y);
    }
}

// The present position becomes an edited start with some squares changed.
void editstart(int tomove) {
    // On an 8 by 8 board these are squares 11, 22 and 88: a black piece, a square closed with the
    // ring's code -4, and a white piece. Tests look for these indexes again after a save or load.
    board[1 * bmult + 1] = 2;
    board[2 * bmult + 2] = -4;
    board[boardy * bmult + boardx] = 1;
    // The start position is copied after the squares have changed, since it is what the file
    // stores. Clearing fullgame marks the start as edited, and ngame = 0 makes the record begin
    // from here, so this must run before any moves that are to be kept.
    saveinitbrd();
    initcolor = ccolor = static_cast<int16_t>(tomove);
    fullgame = 0;
    ngame = 0;
}

// Everything a load may change.
struct State {
    int16_t bx, by, bm, shape, full, ic, n, colour, passes;
    std::vector<int16_t> brd, init, rec;
    std::string note;
    bool operator==(const State&) const = default;
};

State capture() {
    // mgame counts from 1, and just the first ngame entries are taken, so leftovers behind the end
    // of the record cannot make two equal games differ.
    State s{boardx, boardy, bmult, cornmode, fullgame, initcolor, ngame, ccolor, npass,
            std::vector<int16_t>(board, board + kBoardCells), std::vector<int16_t>(initbrd, initbrd + 1000),
            std::vector<int16_t>(mgame + 1, mgame + 1 + ngame), std::string(gamenote)};
    return s;
}

// The low ten bits hold row*32 + column, and the passes recorded by putpass leave them 0 with just
// the colour above. For example 2148 & 1023 is 100, a move, while 2048 & 1023 is 0, a pass.
std::vector<int16_t> movesonly(const std::vector<int16_t>& rec) {
    std::vector<int16_t> out;
    for (int16_t e : rec)
        if (e & 1023) out.push_back(e);
    return out;
}

// The cast brings the sign back: -4 is stored as fc ff, which joins to 65532 and becomes -4 again.
// The index is not checked, so callers first make sure that the image is long enough.
int16_t wordat(const Bytes& b, int i) { return static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8)); }

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        pc::setmode(3);
        dir = testscreen::scratchdir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { testscreen::removeall(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // gin is the file name that both savegame and loadgame use. It keeps its value, so a loadgame
    // after save reads the file just written without naming it again. The strict comparison leaves
    // room for the terminating null.
    void name(const std::string& p) {
        ASSERT_LT(p.size(), sizeof gin);
        std::strcpy(gin, p.c_str());
    }
    // Returns what is really on disk, read back separately from the program's own loader, so the
    // format is tested without relying on loadgame.
    Bytes save(const std::string& file) {
        name(path(file));
        savegame();
        EXPECT_EQ(diskerror, 0);
        return testscreen::readfile(path(file));
    }
    // Hidden names are included, so a temporary file starting with a dot would show up too. The
    // order is whatever readdir gives, which does not matter while callers expect a single name.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    std::string dir;
};

TEST_F(Files, SavesTheExampleByteForByte) {
    newgame(8);
    play(4, 3);
    play(3, 5);
    std::strcpy(gamenote, "abc");
    EXPECT_EQ(save("example"), kExample);
    EXPECT_EQ(ngame, 2) << "saving changes nothing";
}

TEST_F(Files, LoadsTheExampleToThePositionAfterD3C5) {
    // Starts from another size, shape, record and comment, so a field that the load failed to set
    // would keep a visibly different value. The same goes for pxpos and pypos, which must go from
    // 5 to 1.
    newgame(10, 1);
    playsome(6, 1);
    std::strcpy(gamenote, "old");
    testscreen::writefile(path("example"), kExample);
    name(path("example"));
    pxpos = pypos = 5;
    loadgame();
    EXPECT_EQ(diskerror, 0);
    EXPECT_EQ(boardx, 8);
    EXPECT_EQ(boardy, 8);
    EXPECT_EQ(bmult, 10);
    EXPECT_EQ(cornmode, 0);
    EXPECT_EQ(fullgame, 1);
    ASSERT_EQ(ngame, 2);
    EXPECT_EQ(mgame[1], 2148);
    EXPECT_EQ(mgame[2], 1187);
    EXPECT_EQ(ccolor, 2);
    EXPECT_STREQ(gamenote, "abc");
    EXPECT_EQ(pxpos, 1);
    EXPECT_EQ(pypos, 1);
    // Black D3 took D4; white C5 took D5 back.
    const char* rows[] = {"........", "........", "...B....", "...BB...", "..WWW...", "........", "........", "........"};
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x) {
            const int v = board[y * 10 + x];
            const char c = v == 1 ? 'W' : v == 2 ? 'B' : v == 0 ? '.' : '#';
            EXPECT_EQ(c, rows[y - 1][x - 1]) << "at " << x << "," << y;
        }
}

TEST_F(Files, EditedStartStoresTheWholeRingAndOneMore) {
    newgame(8);
    editstart(2);
    play(4, 3);
    std::strcpy(gamenote, "edit");
    const Bytes img = save("edited");
    // One move and a ringed board of 10 by 10 = 100 squares give 2*(1+10+100) = 222 bytes, then
    // four letters and a null: 227. The position starts at word n+8 = 9 and runs through i = 100,
    // one word past the last square, and the text follows at byte 222.
    const int n = 1, b = 100;
    ASSERT_EQ(img.size(), size_t(2 * (n + 10 + b) + 4 + 1));
    EXPECT_EQ(wordat(img, n + 4), 0);
    EXPECT_EQ(wordat(img, n + 5), 2);
    for (int i = 0; i <= b; ++i) ASSERT_EQ(wordat(img, n + 8 + i), initbrd[i]) << i;
    EXPECT_EQ(wordat(img, n + 8 + 11), 2);
    EXPECT_EQ(wordat(img, n + 8 + 22), -4);
    EXPECT_EQ(std::string(img.begin() + 2 * (n + 110), img.end() - 1), "edit");
    EXPECT_EQ(img.back(), 0);
}

TEST_F(Files, RoundTripsKeepTheGame) {
    struct Case { int size, shape; bool edited; int plies; const char* note; };
    // The first two cases share size, shape and therefore seed 800, so the second plays the same
    // game on to its end. The edited cases start with white to move, which shows that the stored
    // side is used.
    const Case cases[] = {
        {8, 0, false, 20, "standard eight"},
        {8, 0, false, 200, ""},              // to the end, passes included
        {8, 3, false, 30, "corners"},
        {8, 0, true, 25, "edited eight"},
        {19, 0, false, 120, "nineteen"},
        {19, 15, true, 80, "edited nineteen with corners"},
        {4, 0, true, 40, "tiny"},
        {13, 6, false, 500, "odd, to the end"},
    };
    std::string longnote(169, 'z');
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.edited ? " edited" : " standard"));
        newgame(c.size, c.shape);
        if (c.edited) editstart(1);
        playsome(c.plies, c.size * 100 + c.shape);
        std::strcpy(gamenote, c.note);
        const State before = capture();
        const Bytes img = save("game");
        // Squares of the ringed board. A standard start adds none of them to the file, because it
        // can be rebuilt from size and shape; an edited one adds all b.
        const int b = (c.size + 2) * (c.size + 2);
        EXPECT_EQ(img.size(), size_t(2 * (before.n + 10 + (c.edited ? b : 0)) + std::strlen(c.note) + 1));
        EXPECT_EQ(wordat(img, 0), before.n + 5000);

        // Puts a different game in memory so that the comparison below cannot pass on what was
        // left from before the save. gin still names the saved file.
        newgame(5);
        play(2, 1);
        std::strcpy(gamenote, "something else");
        loadgame();
        ASSERT_EQ(diskerror, 0);
        const State after = capture();
        EXPECT_EQ(after.bx, c.size);
        EXPECT_EQ(after.by, c.size);
        EXPECT_EQ(after.bm, c.size + 2);
        EXPECT_EQ(after.shape, c.shape);
        EXPECT_EQ(after.full, c.edited ? 0 : 1);
        EXPECT_EQ(after.rec, movesonly(before.rec)) << "the replay keeps the moves and drops the passes";
        EXPECT_EQ(after.colour, before.colour);
        EXPECT_EQ(after.passes, 0);
        EXPECT_EQ(after.note, before.note);
        EXPECT_TRUE(std::equal(after.brd.begin(), after.brd.begin() + b, before.brd.begin())) << "position";
        // initcolor is compared for edited starts alone, because loading a standard game leaves
        // the present value in place.
        if (c.edited) {
            EXPECT_EQ(after.ic, 1);
            EXPECT_TRUE(std::equal(after.init.begin(), after.init.begin() + b + 1, before.init.begin()));
        }
    }
    // The longest comment that fits, both ways.
    newgame(8);
    std::strcpy(gamenote, longnote.c_str());
    save("long");
    gamenote[0] = 0;
    loadgame();
    EXPECT_EQ(std::string(gamenote), longnote);
}

TEST_F(Files, EmptyRecordLoadsToItsStart) {
    newgame(8);
    Bytes img = save("empty");
    // No entries: 2*(0+10) bytes and the null of an empty comment make 21.
    EXPECT_EQ(img.size(), 21u);
    EXPECT_EQ(wordat(img, 0), 5000);

    newgame(8);
    editstart(1);
    std::strcpy(gamenote, "set up");
    const State before = capture();
    save("edited");
    // With no moves to replay, the side to move can come just from the stored initcolor. The
    // larger board in between also changes the row length, so squares 11, 22 and 88 are right
    // again only if bmult went back to 10.
    newgame(12);
    play(6, 5);
    loadgame();
    EXPECT_EQ(ngame, 0);
    EXPECT_EQ(fullgame, 0);
    EXPECT_EQ(ccolor, 1) << "the stored side to move";
    EXPECT_EQ(board[11], 2);
    EXPECT_EQ(board[22], -4);
    EXPECT_EQ(board[88], 1);
    EXPECT_TRUE(std::equal(before.brd.begin(), before.brd.begin() + 100, board));
}

TEST_F(Files, StandardStartKeepsInitcolorButWritesIt) {
    newgame(8);
    play(4, 3);
    // Makes the value in the file differ from the one set before the load: 1 is written at word
    // n+5 = 6, and the later 2 must survive.
    initcolor = 1;
    const Bytes img = save("std");
    EXPECT_EQ(wordat(img, 1 + 5), 1);
    initcolor = 2;
    loadgame();
    EXPECT_EQ(initcolor, 2);
    EXPECT_EQ(ngame, 1);
}

TEST_F(Files, NotAGameFileIsIgnoredSilently) {
    struct Case { const char* what; Bytes bytes; };
    // The first word must lie in 5000 to 6000, so both variants miss it by one: 0x1387 is 4999 and
    // 0x1771 is 6001. The text file reads as 0x6968 = 26984, and the two shortest files do not
    // even hold a whole word.
    Bytes low = kExample, high = kExample;
    low[0] = 0x87;    // 4999
    high[0] = 0x71;   // 6001
    high[1] = 0x17;
    const Case cases[] = {{"4999", low}, {"6001", high}, {"empty file", {}}, {"one byte", {0x8a}}, {"text", {'h', 'i', '\n'}}};
    for (const auto& c : cases) {
        newgame(8);
        play(6, 5);
        std::strcpy(gamenote, "mine");
        // Setting the mode clears the screen, so anything found on it afterwards was written by
        // the load.
        pc::setmode(3);
        const State before = capture();
        testscreen::writefile(path("file"), c.bytes);
        name(path("file"));
        loadgame();
        EXPECT_EQ(diskerror, 0) << c.what;
        EXPECT_TRUE(capture() == before) << c.what;
        EXPECT_EQ(testscreen::all().find_first_not_of(" \n"), std::string::npos) << c.what << ": no message";
    }
}

TEST_F(Files, ReadsNoMoreThanTheBuffer) {
    Bytes big(5000, 0x55);
    testscreen::writefile(path("big"), big);
    // The eight spare bytes behind the limit are filled with a marker, which shows a write beyond
    // the given length.
    uint8_t buf[kFileBuffer + 8];
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(floaddata(path("big").c_str(), buf, kFileBuffer), kFileBuffer);
    EXPECT_EQ(diskerror, 0);
    EXPECT_EQ(buf[kFileBuffer - 1], 0x55);
    for (int i = kFileBuffer; i < kFileBuffer + 8; ++i) EXPECT_EQ(buf[i], 0xEE);

    // A valid game whose comment runs on past the buffer: cut at 169.
    Bytes game(kExample.begin(), kExample.end() - 4);
    // Dropping the last four bytes removes the text and its null but keeps the 24 bytes before
    // them. The filler then contains no null, so the end of the comment has to come from the
    // length limit.
    game.resize(6000, 'q');
    testscreen::writefile(path("game"), game);
    name(path("game"));
    newgame(6);
    loadgame();
    EXPECT_EQ(ngame, 2);
    EXPECT_EQ(std::string(gamenote), std::string(169, 'q'));
}

TEST_F(Files, SaveErrorsKeepTheOldFile) {
    newgame(8);
    play(4, 3);

    // Devices and folders are no files to save into, and stay what they were.
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    struct Case { std::string name; mode_t kind; };
    // Writing to /dev/full fails by itself, but /dev/null accepts everything, so that save must be
    // refused for the kind of file. Checking the kind afterwards shows that no regular file was
    // put in its place.
    const Case cases[] = {{"/dev/full", S_IFCHR}, {"/dev/null", S_IFCHR}, {path("folder"), S_IFDIR}};
    for (const auto& c : cases) {
        pc::setmode(3);
        name(c.name);
        savegame();
        EXPECT_EQ(diskerror, 1) << c.name;
        EXPECT_NE(testscreen::all().find("Save Error!"), std::string::npos) << c.name;
        struct stat st;
        ASSERT_EQ(stat(c.name.c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << c.name;
    }
    EXPECT_EQ(listing(), std::vector<std::string>{"folder"}) << "no temporary left behind";

    // A folder nobody may write into. Root may write anywhere, so the save
    // runs in a child that gives up root first.
    const std::string ro = path("ro");
    ASSERT_EQ(mkdir(ro.c_str(), 0755), 0);
    const Bytes old = {'o', 'l', 'd', ' ', 'g', 'a', 'm', 'e'};
    testscreen::writefile(ro + "/game", old);
    ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
    // The child may run under another user and needs search permission on the scratch folder to
    // reach the one inside it.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // Clears the error messages of the cases above, because the child inherits the screen and
    // searches it for its own message.
    pc::setmode(3);
    name(ro + "/game");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first, since a process that has given up root may no longer change it.
        // The child works on a copy of the globals, so its result comes back as an exit status,
        // and _exit keeps it from running the test framework's shutdown or the fixture's cleanup.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        savegame();
        if (diskerror != 1) _exit(11);
        if (testscreen::all().find("Save Error!") == std::string::npos) _exit(12);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not drop root, 11: diskerror, 12: no message";
    EXPECT_EQ(testscreen::readfile(ro + "/game"), old);
    // Write permission is given back so that TearDown can empty the folder even when the tests do
    // not run as root.
    chmod(ro.c_str(), 0755);
    std::vector<std::string> left;
    if (DIR* d = opendir(ro.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') left.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(left, std::vector<std::string>{"game"});
}

TEST_F(Files, SaveReplacesTheOldFileWhole) {
    // The old file is longer than the 28 bytes of the new one, so writing over its start without
    // cutting it would leave a tail of x. Its permissions of 0600 must carry over to the new
    // contents.
    testscreen::writefile(path("game"), Bytes(500, 'x'));
    ASSERT_EQ(chmod(path("game").c_str(), 0600), 0);
    newgame(8);
    play(4, 3);
    play(3, 5);
    std::strcpy(gamenote, "abc");
    EXPECT_EQ(save("game"), kExample);
    EXPECT_EQ(listing(), std::vector<std::string>{"game"}) << "no temporary left behind";
    struct stat st;
    ASSERT_EQ(stat(path("game").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The name as typed: relative to the current folder, no extension added.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    name("plain");
    savegame();
    EXPECT_EQ(diskerror, 0);
    EXPECT_EQ(testscreen::readfile(path("plain")), kExample);
}

TEST_F(Files, LoadErrorLeavesTheGame) {
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    // A path that cannot be read as a file is an error with a message and diskerror 1, unlike a
    // readable file that holds no game, which is ignored with diskerror 0.
    const std::string cases[] = {path("missing"), path("folder"), dir, path("missing/deeper")};
    for (const auto& c : cases) {
        newgame(8);
        play(4, 3);
        std::strcpy(gamenote, "keep");
        pc::setmode(3);
        const State before = capture();
        name(c);
        loadgame();
        EXPECT_EQ(diskerror, 1) << c;
        EXPECT_NE(testscreen::all().find("Load Error!"), std::string::npos) << c;
        EXPECT_TRUE(capture() == before) << c;
    }
}

// A game installed from a file must hold together whatever the file held.
void expectsound(const char* what) {
    ASSERT_GE(boardx, 4) << what;
    ASSERT_LE(boardx, 19) << what;
    ASSERT_EQ(boardy, boardx) << what;
    ASSERT_EQ(bmult, boardx + 2) << what;
    ASSERT_GE(cornmode, 0) << what;
    ASSERT_LE(cornmode, 15) << what;
    ASSERT_TRUE(fullgame == 0 || fullgame == 1) << what;
    ASSERT_TRUE(ccolor == 1 || ccolor == 2) << what;
    for (int i = 0; i < bmult * bmult; ++i) {
        const int x = i % bmult, y = i / bmult;
        const int v = board[i];
        if (x == 0 || y == 0 || x == bmult - 1 || y == bmult - 1)
            ASSERT_EQ(v, -4) << what << ": ring square " << i;
        else
            ASSERT_TRUE(v == 0 || v == 1 || v == 2 || v == -4) << what << ": square " << i << " holds " << v;
    }
    for (int i = 1; i <= ngame; ++i) {
        // Undoes colour*1024 + row*32 + column: 1187 gives colour 1, row 5, column 3. A pass would
        // fail here on column 0, which is intended, as a load leaves passes out of the record.
        // Pieces change colour but never leave the board, so the square of a played move cannot be
        // empty.
        const int e = mgame[i], x = e & 31, y = (e >> 5) & 31;
        ASSERT_TRUE(e / 1024 == 1 || e / 1024 == 2) << what;
        ASSERT_TRUE(x >= 1 && x <= boardx && y >= 1 && y <= boardy) << what;
        ASSERT_NE(board[y * bmult + x], 0) << what << ": a replayed move left its square empty";
    }
    ASSERT_LE(std::strlen(gamenote), 169u) << what;
}

TEST_F(Files, DamagedFilesNeverInstallABrokenGame) {
    // Good files to damage.
    std::vector<Bytes> good{kExample};
    newgame(8);
    playsome(70, 5);
    std::strcpy(gamenote, "full eight");
    good.push_back(save("a"));
    newgame(19, 9);
    editstart(2);
    playsome(60, 6);
    good.push_back(save("b"));
    newgame(4);
    editstart(1);
    playsome(20, 7);
    std::strcpy(gamenote, "four");
    good.push_back(save("c"));

    // The same short game is set up again in each round, so an accepted file cannot influence what
    // the next round compares against.
    auto current = [] {
        newgame(8);
        playsome(3, 42);
        std::strcpy(gamenote, "current");
    };
    std::mt19937 rng(20240601);
    // Values at or just beyond a limit: colours, the closed square, board sizes 4 and 19, the
    // 5-bit and 10-bit field limits, colour multiples of 1024, the two ends of the first word and
    // the extremes of 16 bits.
    const int16_t odd[] = {0, 1, 2, 3, -1, -4, 4, 19, 20, 31, 1023, 1024, 2048, 3072, 5000, 6000, -32768, 32767};
    int installed = 0, rejected = 0;
    for (int round = 0; round < 1000; ++round) {
        Bytes f = good[rng() % good.size()];
        // Five kinds of damage in turn: cut short, one to eight bits flipped, random bytes
        // appended, random contents, and a single aligned word replaced by one of the odd values.
        const int kind = round % 5;
        if (kind == 0) {
            f.resize(rng() % f.size());
        } else if (kind == 1) {
            for (int k = 1 + rng() % 8; k > 0; --k) f[rng() % f.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        } else if (kind == 2) {
            for (int k = 1 + rng() % 5000; k > 0; --k) f.push_back(static_cast<uint8_t>(rng()));
        } else if (kind == 3) {
            f.assign(rng() % 4200, 0);
            for (auto& byte : f) byte = static_cast<uint8_t>(rng());
            // Purely random bytes would nearly always fail on the first word. Half of these files
            // therefore get one from 5000 to 6000, with a count no larger than the words in the
            // file, so that the later checks are reached.
            if (f.size() >= 2 && rng() % 2) {
                const int w = 5000 + static_cast<int>(rng() % (f.size() / 2 + 1)) % 1001;
                f[0] = static_cast<uint8_t>(w & 255);
                f[1] = static_cast<uint8_t>(w >> 8);
            }
        } else {
            const size_t i = 2 * (rng() % (f.size() / 2));
            const int16_t v = odd[rng() % std::size(odd)];
            f[i] = static_cast<uint8_t>(v & 255);
            f[i + 1] = static_cast<uint8_t>((v >> 8) & 255);
        }
        testscreen::writefile(path("damaged"), f);
        current();
        const State before = capture();
        name(path("damaged"));
        loadgame();
        ASSERT_EQ(diskerror, 0);
        const std::string what = "round " + std::to_string(round) + " kind " + std::to_string(kind);
        // loadgame sees no more than the buffer holds, so checkgame is given the same cut length;
        // otherwise the two could judge different images.
        const int len = static_cast<int>(std::min<size_t>(f.size(), kFileBuffer));
        if (checkgame(f.data(), len) != nullptr) {
            ++rejected;
            ASSERT_TRUE(capture() == before) << what << ": a rejected file changed the game";
        } else {
            ++installed;
            expectsound(what.c_str());
            // The replay may drop passes or stop early at a bad entry, but it can never yield more
            // moves than the file announces.
            ASSERT_LE(ngame, wordat(f, 0) - 5000) << what;
        }
    }
    // Both outcomes must occur often enough, or a checker that refuses or accepts everything would
    // pass this test.
    EXPECT_GT(installed, 50);
    EXPECT_GT(rejected, 300);
}

// Passes pressed after the end can fill the whole record; a file holds at
// most 1000 entries. The save keeps the moves and the last entry, so the game
// loads back to the same position with the same side to move.
TEST_F(Files, ALongRecordOfPassesStillLoadsBack) {
    // With the two moves these make 1000, 1001 and 1999 entries: exactly the limit, one over it
    // and far over it. An even and an odd number of passes also leave different sides to move.
    for (int extra : {998, 999, 1997}) {
        newgame(8);
        play(4, 3);
        play(3, 5);
        for (int i = 0; i < extra; ++i) {
            putpass();
            ccolor = static_cast<int16_t>(3 - ccolor);
        }
        ASSERT_EQ(ngame, 2 + extra);
        const std::vector<int16_t> moves = movesonly(capture().rec);
        const int16_t last = mgame[ngame], tomove = ccolor;
        const std::vector<int16_t> brd(board, board + kBoardCells);
        const Bytes f = save("long");
        ASSERT_GE(wordat(f, 0), 5000);
        ASSERT_LE(wordat(f, 0), 6000) << extra << ": a load would not take the file";
        const int n = wordat(f, 0) - 5000;
        EXPECT_EQ(n, std::min(ngame, int16_t{1000})) << extra;
        // Entries start at word 1, so word n is the last one. It has to be kept even when other
        // passes are dropped, because its colour decides who moves after the load.
        EXPECT_EQ(wordat(f, n), last) << extra;
        newgame(6);
        name(path("long"));
        loadgame();
        ASSERT_EQ(diskerror, 0);
        ASSERT_EQ(boardx, 8) << extra;
        EXPECT_EQ(movesonly(capture().rec), moves) << extra;
        EXPECT_EQ(ccolor, tomove) << extra;
        EXPECT_TRUE(std::vector<int16_t>(board, board + kBoardCells) == brd) << extra;
    }
}

// Damaged files kept as fixtures, each with the fault it shows.
TEST_F(Files, FixturesOfDamagedFiles) {
    struct Case { const char* file; bool installs; int entries; int tomove; size_t note; };
    const Case cases[] = {
        {"cut-in-trailer.kxg", false, 0, 0, 0},
        {"size-20.kxg", false, 0, 0, 0},
        {"not-square.kxg", false, 0, 0, 0},
        {"ring-hole.kxg", false, 0, 0, 0},
        {"bad-square-code.kxg", false, 0, 0, 0},
        {"position-cut-short.kxg", false, 0, 0, 0},
        // In range, but the third move lands on D3 again: the replay stops
        // there, with black (the side of the unplayed entry) to move.
        {"occupied-square.kxg", true, 2, 2, 3},
        // A bad entry ends the replay the same way, whatever is wrong with
        // it: after black D3, white's move is off the board (I5) or of a
        // colour 3; white is to move.
        {"off-board.kxg", true, 1, 1, 3},
        {"colour-3.kxg", true, 1, 1, 3},
        // Column 0 is a pass whatever the row: white passes, black F6 follows.
        {"pass-with-row.kxg", true, 2, 1, 3},
        {"comment-unterminated.kxg", true, 2, 2, 169},
    };
    for (const auto& c : cases) {
        const std::string file = std::string(KESTRIX_SOURCE_DIR) + "/tests/fixtures/" + c.file;
        const Bytes bytes = testscreen::readfile(file);
        // An unreadable file would give no bytes and could be taken for a refused one, so this is
        // settled before the load.
        ASSERT_FALSE(bytes.empty()) << file;
        newgame(10);
        play(5, 4);
        std::strcpy(gamenote, "current");
        const State before = capture();
        name(file);
        loadgame();
        EXPECT_EQ(diskerror, 0) << c.file;
        // The checker and the load must agree. A refusal is silent, so diskerror is 0 either way
        // and the unchanged state is what shows it.
        EXPECT_EQ(checkgame(bytes.data(), static_cast<int>(bytes.size())) == nullptr, c.installs) << c.file;
        if (!c.installs) {
            EXPECT_TRUE(capture() == before) << c.file;
            continue;
        }
        EXPECT_EQ(boardx, 8) << c.file;
        EXPECT_EQ(ngame, c.entries) << c.file;
        EXPECT_EQ(ccolor, c.tomove) << c.file;
        EXPECT_EQ(std::strlen(gamenote), c.note) << c.file;
        expectsound(c.file);
    }
}

// Uses no fixture, since nothing here touches the disk or the screen; the image goes straight from
// memory to checkgame and installgame.
TEST(FilesImage, InstallWithoutALoad) {
    // The bench installs images it read itself, of any length.
    boardx = boardy = 6;
    bmult = 8;
    newboard();
    Bytes img = kExample;
    EXPECT_EQ(checkgame(img.data(), static_cast<int>(img.size())), nullptr);
    installgame(img.data(), static_cast<int>(img.size()));
    EXPECT_EQ(boardx, 8);
    EXPECT_EQ(ngame, 2);
    EXPECT_STREQ(gamenote, "abc");
    // Without its last byte the comment still reads; without the comment too.
    installgame(img.data(), 27);
    EXPECT_STREQ(gamenote, "abc");
    // With two entries, 16 bytes end right after word 7, the side that starts. That is the
    // shortest image accepted here; 15 bytes cut that word in half.
    installgame(img.data(), 16);
    EXPECT_STREQ(gamenote, "");
    EXPECT_NE(checkgame(img.data(), 15), nullptr);
    // A broken image is refused even when nobody checked it first.
    img[6] = 20;
    installgame(img.data(), static_cast<int>(img.size()));
    EXPECT_EQ(boardx, 8);
    EXPECT_STREQ(gamenote, "");
}

}  // namespace
