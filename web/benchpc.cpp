// The bench for node has no page: files are plain files, nothing prints.
#include <cstdio>
#include <string>

#include "platform/internal.h"

namespace pc {

int webrename(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : -1; }
void webprinted(const std::string&) {}

}  // namespace pc
