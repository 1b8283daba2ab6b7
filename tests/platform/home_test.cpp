// The folder --home plays in: where it is found, that it is made, and a
// clear word when it cannot be.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/home.h"

namespace {

namespace fs = std::filesystem;

// Sets (or unsets) an environment variable for the test, and puts it back.
class Env {
public:
    // The old value is copied before setenv runs, since the pointer from getenv may not survive
    // the change. Only the pointer to the name is kept, so the name must outlive this object.
    Env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~Env() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    // No value means the variable was not set at all, so the destructor unsets it again.
    std::optional<std::string> old_;
};

class Home : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart; remove_all clears what
        // an earlier run with the same id left.
        base = fs::temp_directory_path() / ("kestrix-home-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        cwd = fs::current_path();
    }
    void TearDown() override {
        // enterhome moves the process into base, so go back before deleting it.
        fs::current_path(cwd);
        fs::remove_all(base);
    }
    fs::path base, cwd;
};

TEST_F(Home, FolderFollowsTheBaseDirectoryRules) {
    // These strings are named because the table keeps c_str() pointers into them.
    const std::string home = (base / "me").string(), data = (base / "data").string();
    const struct { const char* xdg; const char* home; std::string want; } cases[] = {
        {data.c_str(), home.c_str(), data + "/kestrix"},
        {nullptr, home.c_str(), home + "/.local/share/kestrix"},
        {"", home.c_str(), home + "/.local/share/kestrix"},
        // A relative XDG_DATA_HOME is to be ignored.
        {"relative/data", home.c_str(), home + "/.local/share/kestrix"},
    };
    for (const auto& c : cases) {
        // Both variables are restored at the end of each round, before the next case sets them.
        Env x("XDG_DATA_HOME", c.xdg);
        Env h("HOME", c.home);
        std::string why;
        EXPECT_EQ(pc::homefolder(why), c.want) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST_F(Home, EnterMakesTheWholePathPrivateAndGoesThere) {
    Env x("XDG_DATA_HOME", (base / "a/b").c_str());
    std::string why;
    ASSERT_TRUE(pc::enterhome(why)) << why;
    // canonical resolves symbolic links in the temporary path, as the system does when it reports
    // the working directory.
    EXPECT_EQ(fs::current_path(), fs::canonical(base / "a/b/kestrix"));
    EXPECT_EQ(fs::status(base / "a/b/kestrix").permissions() & fs::perms::all, fs::perms::owner_all);
    // Once there it is simply entered again.
    fs::current_path(cwd);
    ASSERT_TRUE(pc::enterhome(why)) << why;
    EXPECT_EQ(fs::current_path(), fs::canonical(base / "a/b/kestrix"));
}

TEST_F(Home, AFileInTheWayIsNamed) {
    std::ofstream(base / "kestrix") << "not a folder";
    Env x("XDG_DATA_HOME", base.c_str());
    std::string why;
    EXPECT_FALSE(pc::enterhome(why));
    // The message must contain the full path in the way, and a failed call must leave the working
    // directory alone.
    EXPECT_NE(why.find((base / "kestrix").string()), std::string::npos) << why;
    EXPECT_EQ(fs::current_path(), cwd);
}

}  // namespace
