// Whole-string pattern matching for tests, through the C library's POSIX
// extended regular expressions (std::regex draws false warnings from g++ 12
// in sanitizer builds).
#pragma once

#include <regex.h>

#include <string>

inline bool matchesall(const std::string& text, const std::string& pattern) {
    regex_t re;
    if (regcomp(&re, ("^(" + pattern + ")$").c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
    const bool hit = regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    return hit;
}
