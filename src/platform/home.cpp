/*
 * Chooses the player's data folder from the environment or the password entry, makes it level by
 * level and moves the process into it. An empty path passes failure from the first step to the
 * second, with the reason already in why.
 */
#include "platform/home.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pc {

std::string homefolder(std::string& why) {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/kestrix";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : nullptr;
    }
    if (!home) {
        why = "no home folder: set HOME or XDG_DATA_HOME";
        return {};
    }
    return std::string(home) + "/.local/share/kestrix";
}

bool enterhome(std::string& why) {
    const std::string dir = homefolder(why);
    if (dir.empty()) return false;
    // Private, as the rest of the player's data folder should be.
    for (size_t at = 1; at <= dir.size(); ++at) {
        // Only whole path parts are made: /a/b gives /a, then /a/b once at reaches the end.
        if (at < dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        // EEXIST lets a plain file pass too; chdir then refuses it.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make the folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    if (::chdir(dir.c_str()) != 0) {
        why = "cannot enter the folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace pc
