// kestrix.sh installs exactly the missing packages, or, without root, names
// them in one line. Run against stand-ins for dpkg-query, id and apt-get.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The package names of the script's table.
std::vector<std::string> tablepackages() {
    // The table runs from the line that starts with PACKAGES=' to a line holding only the closing
    // quote. Reading it from the script keeps the test's list of installed packages in step with
    // the script's own.
    std::ifstream in(std::string(KESTRIX_SOURCE_DIR) + "/kestrix.sh");
    std::string line;
    std::vector<std::string> names;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("PACKAGES='", 0) == 0) { inside = true; continue; }
        if (inside && line == "'") break;
        if (!inside || line.empty()) continue;
        std::istringstream words(line);
        std::string pkg;
        words >> pkg;
        // The name is the first word up to a '|'. Without one, find gives npos and the whole word
        // is kept.
        names.push_back(pkg.substr(0, pkg.find('|')));
    }
    return names;
}

// status is the script's exit code, or -1 if the shell did not exit normally; out is its standard
// output, and log holds one line per apt-get call.
struct Outcome {
    int status;
    std::string out, log;
};

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kestrix-setup-" + std::to_string(::getpid()));
        fs::create_directories(dir / "bin");
        // Skips options and prints "name ii " for each argument listed in FAKE_INSTALLED; a
        // missing package prints nothing.
        shim("dpkg-query",
             "for a in \"$@\"; do case \"$a\" in -*) continue;; esac\n"
             "  for p in $FAKE_INSTALLED; do [ \"$a\" = \"$p\" ] && echo \"$a ii \"; done; done\n");
        shim("id", "echo \"$FAKE_UID\"\n");
        // Every call is logged, but only install can fail, with FAKE_INSTALL_RC; update succeeds.
        shim("apt-get", "echo \"apt-get $*\" >> \"$FAKE_LOG\"\n[ \"$1\" = install ] && exit ${FAKE_INSTALL_RC:-0}\nexit 0\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    void shim(const std::string& name, const std::string& body) {
        fs::path p = dir / "bin" / name;
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all);
    }

    Outcome run(const std::string& what, const std::vector<std::string>& missing, int uid, int installrc = 0) {
        std::string installed;
        for (const std::string& p : tablepackages()) {
            bool gone = false;
            for (const std::string& m : missing) gone = gone || m == p;
            if (!gone) installed += p + " ";
        }
        fs::path log = dir / "apt.log", out = dir / "out";
        fs::remove(log);
        std::string cmd = "env PATH='" + (dir / "bin").string() + ":/usr/bin:/bin' FAKE_INSTALLED='" + installed +
                          "' FAKE_UID=" + std::to_string(uid) + " FAKE_LOG='" + log.string() +
                          // Locks of its own: the machine's apt may be at work.
                          "' KESTRIX_APT_LOCKS='" + (dir / "lock").string() +
                          "' FAKE_INSTALL_RC=" + std::to_string(installrc) + " bash '" KESTRIX_SOURCE_DIR
                          "/kestrix.sh' setup " + what + " >'" + out.string() + "' 2>/dev/null </dev/null";
        int status = std::system(cmd.c_str());
        Outcome r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream o(out), l(log);
        r.out.assign(std::istreambuf_iterator<char>(o), {});
        r.log.assign(std::istreambuf_iterator<char>(l), {});
        return r;
    }

    fs::path dir;
};

}  // namespace

// Guards the other test: an empty table would make every package look missing.
TEST_F(Setup, TableIsRead) {
    std::vector<std::string> names = tablepackages();
    ASSERT_GT(names.size(), 5u);
    EXPECT_EQ(names.front(), "build-essential");
}

TEST_F(Setup, WhatIsMissingAndWhoInstallsIt) {
    struct Case {
        const char* what;
        std::vector<std::string> missing;
        int uid, installrc;
        int status;
        const char* out;
        const char* log;
    };
    const Case cases[] = {
        // Nothing missing: no apt at all, so a second run is quick.
        {"play", {}, 1000, 0, 0, "", ""},
        {"test", {}, 0, 0, 0, "", ""},
        // Without root: the one line to run, and a stop.
        {"play", {"cmake", "tmux"}, 1000, 0, 2, "sudo apt-get install cmake\n", ""},
        {"test", {"cmake", "tmux"}, 1000, 0, 2, "sudo apt-get install cmake tmux\n", ""},
        // A test-only package does not hold up playing, nor do the unit
        // tests' library and the package build's tools.
        {"play", {"grhino"}, 1000, 0, 0, "", ""},
        {"play", {"libgtest-dev", "debhelper", "lintian"}, 1000, 0, 0, "", ""},
        // The package build: the game's and the unit tests' packages, and
        // its own tools; the page's and the other tests' are not wanted.
        {"package", {"libgtest-dev", "debhelper", "lintian", "tmux", "emscripten"}, 1000, 0, 2,
         "sudo apt-get install libgtest-dev debhelper lintian\n", ""},
        {"web", {"emscripten", "libgtest-dev", "cmake"}, 1000, 0, 2, "sudo apt-get install cmake emscripten\n", ""},
        // As root: the lists once, then exactly what is missing; apt waits
        // for its lock too, and the game's build takes no recommended extras.
        {"test", {"libsdl2-dev", "grhino"}, 0, 0, 0, "",
         "apt-get update -q -o DPkg::Lock::Timeout=600\n"
         "apt-get install -y -q -o DPkg::Lock::Timeout=600 libsdl2-dev grhino\n"},
        {"play", {"build-essential"}, 0, 100, 2, "",
         "apt-get update -q -o DPkg::Lock::Timeout=600\n"
         "apt-get install -y -q -o DPkg::Lock::Timeout=600 --no-install-recommends build-essential\n"},
    };
    for (const Case& c : cases) {
        std::string label = std::string(c.what) + " uid " + std::to_string(c.uid);
        for (const std::string& m : c.missing) label += " -" + m;
        Outcome r = run(c.what, c.missing, c.uid, c.installrc);
        EXPECT_EQ(r.status, c.status) << label;
        EXPECT_EQ(r.out, c.out) << label;
        EXPECT_EQ(r.log, c.log) << label;
    }
}
