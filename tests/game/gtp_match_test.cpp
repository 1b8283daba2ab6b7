// Whole games through the engine protocol: the program run as `kestrix --gtp`
// against another engine and against itself, refereed by tools/match, whose
// own rules check every move.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kMatch = std::string("python3 ") + KESTRIX_SOURCE_DIR + "/tools/match";
const std::string kEngine = std::string(KESTRIX_BINARY) + " --gtp";
const char* const kRhino = "/usr/games/gtp-rhino";

struct Outcome {
    int status;
    std::string out;
};

// Runs a shell command; its exit status and everything it printed.
Outcome run(const std::string& command) {
    std::string log = std::string(KESTRIX_BUILD_DIR) + "/gtp-run-" + std::to_string(getpid()) + ".log";
    int rc = std::system(("(" + command + ") >" + log + " 2>&1").c_str());
    std::ifstream f(log);
    std::stringstream s;
    s << f.rdbuf();
    std::remove(log.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, s.str()};
}

std::string outdir(const std::string& name) {
    return std::string(KESTRIX_BUILD_DIR) + "/match-" + name;
}

std::string readfile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string fixedstrength(const char* which) {
    return std::string(" --init") + which + " 'kestrix-time 0' --init" + which + " 'kestrix-iq 50'";
}

// The games counted in the W-L-D line of a match.
int gamesplayed(const std::string& out) {
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) break;
        const std::string line = out.substr(at, end - at);
        int w, l, d, used = 0;
        if (std::sscanf(line.c_str(), "%d-%d-%d%n", &w, &l, &d, &used) == 3 && used == static_cast<int>(line.size()) &&
            line[0] >= '0' && line[0] <= '9')
            return w + l + d;
        at = end + 1;
    }
    return -1;
}

TEST(GtpMatch, ToolRulesAgreeWithKnownMoveCounts) {
    Outcome r = run(kMatch + " --selftest");
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(GtpMatch, OneGameAgainstGtpRhinoAtItsLowestLevel) {
    ASSERT_EQ(access(kRhino, X_OK), 0) << kRhino << " is missing: install Debian's grhino";
    std::string dir = outdir("rhino");
    Outcome r = run(kMatch + " -n 1 --out " + dir + fixedstrength("1") + " '" + kEngine + "' '" +
                kRhino + " -l 1'");
    // Status 0: the game went to its end, every move legal, both final
    // scores agreeing with the board.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(gamesplayed(r.out), 1) << r.out;
    EXPECT_NE(r.out.find("game 1: [1] KESTRIX"), std::string::npos) << r.out;
    std::string game = readfile(dir + "/game-001.txt");
    EXPECT_GE(game.size(), 2u * 50) << game;   // a short game has no fewer moves
    EXPECT_EQ(readfile(dir + "/game-001.ggf").rfind("(;GM[Othello]", 0), 0u);
}

TEST(GtpMatch, PlaysItselfToTheEndOnSmallAndLargeBoards) {
    for (int size : {4, 6, 19}) {
        std::string dir = outdir("self" + std::to_string(size));
        Outcome r = run(kMatch + " -n 2 -s " + std::to_string(size) + " --random-openings 2 --out " +
                    dir + fixedstrength("1") + fixedstrength("2") + " '" + kEngine + "' '" +
                    kEngine + "'");
        EXPECT_EQ(r.status, 0) << size << "\n" << r.out;
        EXPECT_EQ(gamesplayed(r.out), 2) << r.out;
    }
}

// The binary itself: what the session does with input that is no protocol.
// A NUL and bytes that are not text get an answer; the session goes on.
TEST(GtpMatch, TheBinaryEndsCleanlyOnACutLineAndAnswersJunk) {
    struct Case { const char* input; int status; const char* out; };
    const Case cases[] = {
        {"name\\nfrobnicate\\nplay b z9\\ngenm", 0,
         "= KESTRIX\n\n? unknown command\n\n? illegal move\n\n"},
        {"name\\n\\0\\1\\2\\377\\nname\\n# \\377\\0\\nname\\n", 0,
         "= KESTRIX\n\n? unknown command\n\n= KESTRIX\n\n= KESTRIX\n\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run(std::string("printf '") + c.input + "' | " + kEngine + " 2>/dev/null");
        EXPECT_EQ(r.status, c.status) << c.input;
        EXPECT_EQ(r.out, c.out) << c.input;
    }
}

}  // namespace
