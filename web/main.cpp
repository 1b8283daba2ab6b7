// kestrix in the browser: the game on the page's backend, or (the node
// build) the bench, with the same arguments and lines as `kestrix --bench`.
#include <cstring>

#include "game/bench.h"
#include "game/start.h"
#include "platform/pc.h"
#include "platform/quiet.h"

#ifndef KESTRIX_WEB_BENCH
#include "webpc.h"
#endif

int main(int argc, char** argv) {
#ifdef KESTRIX_WEB_BENCH
    int first = argc > 1 && std::strcmp(argv[1], "--bench") == 0 ? 2 : 1;
    pc::usequiet();
    int status = kx::benchmain(argc - first, argv + first);
    pc::backend()->shutdown();
    return status;
#else
    (void)argc;
    (void)argv;
    pc::setbackend(pc::openweb());
    // Ctrl-C ends the program from any screen, as natively.
    pc::onbreak(kx::breakexit);
    kx::main();
    pc::quit(0);
#endif
}
