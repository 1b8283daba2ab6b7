#include "game/start.h"

int main() {
    kx::main();
    return 0;
}
