// kestrix --bench: the computer's turn on fixed positions, no screen or keys.
#pragma once

namespace kx {

int benchmain(int argc, char** argv);   // argv[0] is the first argument after --bench

}  // namespace kx
