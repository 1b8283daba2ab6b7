// The README's pictures: one game, the same moves typed in VGA, CGA and text
// mode on the headless backend, and the screen at the end as a PNG.
//   kestrix_shots DIR   ->   DIR/game-vga.png, DIR/game-cga.png, DIR/game-text.png
// Each mode runs in a process of its own, from the program's first state.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/start.h"
#include "platform/headless.h"

namespace {

// Two players at the keyboard; a middle game on the standard board.
const char kMoves[] = "d3 c3 b3 e3 f3 c5 f6 g2 b5 c6 f4 a5 h1 f5 d6 e7 d7 e6 d8 c4 c7 b7 a8 b6";

constexpr uint8_t F5 = 0x3F;

int shoot(char mode, const std::string& file) {
    pc::Headless h;
    h.setpointer(false);
    h.key(static_cast<uint8_t>(mode));   // the display-mode question
    h.key(' ');                          // the title screen: play
    h.ext(F5);
    int x = 4, y = 4;                    // the cursor starts on D4
    for (const char* s = kMoves; *s;) {
        while (*s == ' ') ++s;
        const int tx = *s++ - 'a' + 1, ty = *s++ - '0';
        for (; x < tx; ++x) h.key('6');
        for (; x > tx; --x) h.key('4');
        for (; y < ty; ++y) h.key('2');
        for (; y > ty; --y) h.key('8');
        h.key('\r');
    }
    try {
        kx::main();
        std::fprintf(stderr, "kestrix_shots: the game ended before its moves were played\n");
        return 1;
    } catch (const pc::ScriptEnd&) {
    }
    if (!h.screenshot(file)) {
        std::fprintf(stderr, "kestrix_shots: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrix_shots DIR\n");
        return 2;
    }
    const struct { char key; const char* name; } shots[] = {
        {'v', "game-vga.png"}, {'c', "game-cga.png"}, {'t', "game-text.png"}};
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    int status = 0;
    for (const auto& s : shots) {
        const std::string file = std::string(argv[1]) + "/" + s.name;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) _exit(shoot(s.key, file));
        int st = 0;
        if (waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0) status = 1;
        else std::printf("%s\n", file.c_str());
    }
    return status;
}
