/*
 * Checks the program's command line from outside: a child process is started for each table row,
 * and its exit status, standard output and standard error are compared with what the row expects.
 * The child writes to two files, which the parent reads back and deletes once the child has ended.
 * Cases run one after another, so they can share the same two file names.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    // A child killed by signal 11 gives 139, which no expected status matches.
    int status;          // exit status, or 128 + signal
    std::string out, err;
};

// Gives an empty string when the file can't be opened.
std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the program with no display and standard input from /dev/null.
Outcome run(const std::vector<std::string>& args) {
    // Taken before the fork, so parent and child agree on the names, while test processes running
    // side by side get different ones.
    std::string base = std::string(KESTRIX_BUILD_DIR) + "/main_test." + std::to_string(getpid());
    std::string outpath = base + ".out", errpath = base + ".err";
    pid_t pid = fork();
    if (pid == 0) {
        // Changed in the child only; the test process keeps its own environment.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        int in = open("/dev/null", O_RDONLY);
        int out = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KESTRIX_BINARY));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(KESTRIX_BINARY, argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from
        // the test process, and 127 matches no row.
        _exit(127);
    }
    int st = 0;
    // The files are complete only once the child has ended, so this comes before reading them.
    waitpid(pid, &st, 0);
    Outcome r{WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), slurp(outpath), slurp(errpath)};
    unlink(outpath.c_str());
    unlink(errpath.c_str());
    return r;
}

TEST(Main, CommandLine) {
    // out and err are substrings to look for; an empty one is found in any text, so it demands
    // nothing of that stream.
    const struct { std::vector<std::string> args; int status; const char* out; const char* err; } cases[] = {
        {{"--help"}, 0, "Usage: kestrix", ""},
        {{"-h"}, 0, "--terminal", ""},
        {{"--version"}, 0, "kestrix " KESTRIX_VERSION "\n", ""},
        {{"-V"}, 0, "MIT License", ""},
        {{"--version"}, 0, "Terminus Font is under the SIL Open Font License 1.1", ""},
        // Every form of every option, and where the files go.
        {{"--help"}, 0, "kestrix --bench [--iq N] [--set NAME=0|1] [--plain] [FILE ...]", ""},
        {{"--help"}, 0, "kestrix [--window | --terminal] [--home]", ""},
        {{"--help"}, 0, "kestrix-printer.txt", ""},
        {{"--help"}, 0, "$XDG_DATA_HOME/kestrix", ""},
        {{"--help"}, 0, "-V, --version", ""},
        {{"--bench", "--help"}, 0, "Usage: kestrix --bench [--iq N]", ""},
        {{"--bench", "--iq", "5", "-h"}, 0, "--set NAME=0|1", ""},
        {{"--bench", "--bogus"}, 2, "", "--bogus"},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"play"}, 2, "", "Try 'kestrix --help'."},
        {{"--window", "--terminal"}, 2, "", "choose one of --window and --terminal"},
        {{"--gtp", "extra"}, 2, "", "--gtp takes no arguments"},
        // No terminal on standard input and no display: a clear word, no mess.
        {{"--terminal"}, 2, "", "needs a terminal on standard input and output"},
        {{}, 2, "", "needs a terminal on standard input and output"},
        {{"--window"}, 2, "", "cannot open a window"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << line << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << line << "stdout: " << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << line << "stderr: " << r.err;
        if (c.status == 2) { EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << line << "escape codes on stderr"; }
    }
}

}  // namespace
