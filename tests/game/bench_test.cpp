// `kestrix --bench --set` and `--plain`: the search switches set from the
// command line, and the plain board the faster ones are measured against.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    // Exit code of the command, or -1 when the shell that ran it did not exit normally.
    int status;
    std::string out;   // standard output and error together
};

// The arguments go unquoted through the shell, which splits them at spaces: "--set trimflag=0"
// arrives as two words.
Outcome bench(const std::string& args) {
    // The process id keeps test programs running at the same time out of each other's log.
    const std::string log =
        std::string(KESTRIX_BUILD_DIR) + "/bench-run-" + std::to_string(getpid()) + ".log";
    // Standard output must be redirected first, so that 2>&1 sends the errors to the log as well.
    const int rc =
        std::system((std::string(KESTRIX_BINARY) + " --bench " + args + " >" + log + " 2>&1").c_str());
    std::ifstream f(log);
    std::stringstream s;
    s << f.rdbuf();
    std::remove(log.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, s.str()};
}

// Gives -1 when the total is absent. The 18 skips the searched text itself, so "bench total nodes
// 14766" yields 14766.
long long totalnodes(const std::string& out) {
    const size_t at = out.find("bench total nodes ");
    return at == std::string::npos ? -1 : std::atoll(out.c_str() + at + 18);
}

TEST(BenchSet, RefusesBadSwitchesWithAMessage) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--set nosuchflag=1", "unknown switch 'nosuchflag'"},
        {"--set killerflag=2", "--set killerflag takes the value 0 or 1, not '2'"},
        {"--set killerflag", "--set killerflag takes the value 0 or 1, not ''"},
        {"--set trimflag=", "--set trimflag takes the value 0 or 1"},
        {"--set", "usage: kestrix --bench"},
    };
    for (const Case& c : cases) {
        const Outcome o = bench(c.args);
        EXPECT_EQ(o.status, 2) << c.args;
        EXPECT_NE(o.out.find(c.message), std::string::npos) << c.args << "\n" << o.out;
        EXPECT_EQ(o.out.find("bench total"), std::string::npos) << c.args;
    }
}

// Each switch changes the suite's trees from the defaults, and setting the
// default value changes nothing.
TEST(BenchSet, SwitchesReachTheSearch) {
    const long long defaults = totalnodes(bench("").out);
    // Stops the test on a mismatch, since every later check compares with this count.
    ASSERT_EQ(defaults, 14766);
    EXPECT_EQ(totalnodes(bench("--set killerflag=1 --set losemode=0").out), defaults);
    for (const char* s : {"killerflag=0", "trimflag=0", "shortflag=0", "mobflag=0", "fastend=0",
                          "oddbits2=1", "losemode=1"}) {
        const Outcome o = bench(std::string("--set ") + s);
        // A failed run without a total would count as -1, which differs from the defaults and
        // would pass the next check alone.
        EXPECT_EQ(o.status, 0) << s;
        EXPECT_NE(totalnodes(o.out), defaults) << s;
    }
    // oddbits only costs time: the same trees
    EXPECT_EQ(totalnodes(bench("--set oddbits=1").out), defaults);
}

// The output without its times (" ms N" and " nps N"), which no two runs share.
std::string withouttimes(const std::string& out) {
    std::string r;
    for (size_t i = 0; i < out.size();) {
        bool timed = false;
        for (const std::string tag : {" ms ", " nps "})
            if (out.compare(i, tag.size(), tag) == 0) {
                i += tag.size();
                while (i < out.size() && ((out[i] >= '0' && out[i] <= '9') || out[i] == '.')) ++i;
                timed = true;
                break;
            }
        if (!timed) r += out[i++];
    }
    return r;
}

// --plain searches the same trees on the plain board: every line as
// without it but for the times.
TEST(BenchPlain, SameLinesAsTheFasterBoards) {
    for (const char* args : {"", "--iq 0", "--set losemode=1 --set oddbits=1 --set oddbits2=1"}) {
        const Outcome fast = bench(args);
        const Outcome plain = bench(std::string(args) + " --plain");
        ASSERT_EQ(fast.status, 0) << args;
        ASSERT_EQ(plain.status, 0) << args;
        EXPECT_NE(totalnodes(fast.out), -1) << args;
        EXPECT_EQ(withouttimes(plain.out), withouttimes(fast.out)) << args;
    }
}

}  // namespace
