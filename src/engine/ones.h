// The number of bits set in a word, for the boards of the search: plain
// x86-64 has no instruction for it, and the package builds for plain x86-64.
#pragma once
#include <cstdint>

namespace kx {

inline int ones(uint64_t v) {
    v -= (v >> 1) & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

}  // namespace kx
