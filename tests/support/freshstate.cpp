// Every test starts where the program starts, as it does when CTest gives
// each test a process of its own: the emulated PC switched off and on again,
// the game's globals back at their first values, the current folder and the
// environment (and the style of death tests) as the test program found
// them. So the tests pass in one process in any order (--gtest_shuffle,
// --gtest_repeat) as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/bitboard.h"
#include "engine/book.h"
#include "engine/endgame.h"
#include "engine/linebits.h"
#include "engine/movelist.h"
#include "engine/root.h"
#include "engine/search.h"
#include "engine/timing.h"
#include "eval/values.h"
#include "game/files.h"
#include "game/gtp.h"
#include "game/listing.h"
#include "game/loop.h"
#include "game/start.h"
#include "platform/pc.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "state/board.h"
#include "state/shared.h"
#include "ui/display.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/sound.h"
#include "ui/text.h"

extern char** environ;

namespace {

// The bytes of a global as the program started.
struct Kept {
    void* at;
    std::vector<unsigned char> bytes;
};

struct Start {
    std::vector<Kept> globals;
    std::string folder;
    std::vector<std::string> environment;
    std::string deathtests;   // the style a test may choose for itself
};

Start& start() {
    static Start s;
    return s;
}

void keepbytes(void* at, size_t size) {
    const auto* p = static_cast<const unsigned char*>(at);
    start().globals.push_back({at, std::vector<unsigned char>(p, p + size)});
}

template <class T>
void keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values are put back byte for byte");
    keepbytes(&global, sizeof global);
}

// A word board's state lives in its class.
template <class B>
void keepbits() {
    keep(B::white), keep(B::black), keep(B::open), keep(B::list), keep(B::rank), keep(B::bit);
    keep(B::sorted), keep(B::moved), keep(B::saved), keep(B::legal), keep(B::mask), keep(B::raw);
}

// The game's state, floor by floor: what its headers make global.
void keepgame() {
    using namespace kx;
    // state/
    keep(board), keep(boardx), keep(boardy), keep(bmult), keep(cornmode), keep(nempty), keep(ccolor);
    keep(opcolor), keep(nwhite), keep(nblack), keep(nsqrs), keep(gamestage), keep(sqrx), keep(sqry);
    keep(sqrpos), keep(losemode), keep(pxpos), keep(pypos), keep(gamenote);
    // eval/
    keep(poseval), keep(lowlimit);
    // ui/
    keep(xgamode), keep(chrsize), keep(palmode), keep(Vdu), keep(textcolor), keep(charx), keep(chary);
    keep(topx), keep(topy), keep(sprites), keep(Ssize), keep(disksprites), keep(minisprites);
    keep(mouseflag), keep(mbutton), keep(mousex), keep(mousey), keep(soundflag), keep(anyfly);
    keep(savesound), keep(endsound), keep(tprintflag), keep(nprint), keep(inkey), keep(prbuffer);
    // rules/
    keep(newboardhook), keep(ruleshooks), keep(tpos), keep(cxpos), keep(cypos), keep(execmove), keep(islegal), keep(nflip);
    keep(ceval), keep(cdir), keep(mgame), keep(ngame), keep(fullgame), keep(initbrd), keep(initcolor);
    keep(npass), keep(tgame), keep(tfull), keep(xgame);
    // engine/
    keep(fastboards);
    keepbits<Bits64>();
    keepbits<Bits128>();
    keep(book), keep(nbook), keep(bookflag), keep(bookmove), keep(mirrord), keep(mirrorxy);
    keep(oldsqrs), keep(csqr), keep(lbocc), keep(lbwhite), keep(lbopen), keep(lblegal);
    keep(xmvx), keep(xmvy), keep(xmveval), keep(xmvflip), keep(mvx), keep(mvy), keep(mveval), keep(mvflip);
    keep(nmoves), keep(cmove), keep(killerx), keep(killery);
    keep(itereval), keep(bxpos), keep(bypos), keep(solvedit), keep(iqwas), keep(percent);
    keep(cply), keep(cwhite), keep(cblack), keep(cempty), keep(ccut), keep(iqcutoff), keep(upscore);
    keep(xeval), keep(windowlo), keep(windowhi), keep(maxply), keep(shortply), keep(doingshort);
    keep(tempiq), keep(templo), keep(temphi), keep(zapmove), keep(zapiq), keep(aborted), keep(endsearch);
    keep(tcolor), keep(tcwhite), keep(tcblack), keep(tnmoves), keep(tccut), keep(tscore), keep(tispass);
    keep(tcmove), keep(txmove), keep(tymove), keep(twindlo), keep(twindhi), keep(tbesteval);
    keep(tbestxmove), keep(tbestymove), keep(tboardstack), keep(mvstack), keep(begbrd), keep(endbrd);
    keep(bestline), keep(timepermove), keep(iterate), keep(timemode), keep(killerflag), keep(trimflag);
    keep(shortflag), keep(randflag), keep(mobflag), keep(fastend), keep(oddbits), keep(oddbits2);
    keep(debugflag), keep(bestflag), keep(alphaflag), keep(evapflag), keep(nodecount), keep(searchhooks);
    keep(starttime), keep(targettime), keep(targetticks), keep(endtarg), keep(zapticks), keep(xtime);
    keep(kx::ctime), keep(secs), keep(totaltime), keep(timermoves);
    // game/
    keep(diskerror), keep(movemode), keep(gmoves), keep(cgame), keep(twoplaymode), keep(automode);
    keep(cursorflag), keep(kcmd), keep(inkey2), keep(lasttime), keep(gin), keep(cmdkey), keep(textfallback);
}

class Restart final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        pc::poweron();
        for (const Kept& k : start().globals) std::memcpy(k.at, k.bytes.data(), k.bytes.size());
        kx::gtpnewsession();
        if (::chdir(start().folder.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << start().folder;
        ::clearenv();
        for (const std::string& v : start().environment) {
            const size_t eq = v.find('=');
            ::setenv(v.substr(0, eq).c_str(), v.substr(eq + 1).c_str(), 1);
        }
        GTEST_FLAG_SET(death_test_style, start().deathtests);
    }
};

// Before the first test: what the program started with (its hooks handed
// down), and the listener
// that puts it back before each test (once, however often the tests repeat).
class Remember final : public ::testing::Environment {
    void SetUp() override {
        if (!start().globals.empty()) return;
        // The game hands the rules and the engine their hooks first thing.
        kx::hookfloors();
        keepgame();
        char here[4096];
        start().folder = ::getcwd(here, sizeof here) ? here : "/";
        for (char** e = environ; e && *e; ++e)
            if (std::strchr(*e, '=')) start().environment.emplace_back(*e);
        start().deathtests = GTEST_FLAG_GET(death_test_style);
        ::testing::UnitTest::GetInstance()->listeners().Append(new Restart);
    }
};

[[maybe_unused]] ::testing::Environment* const remember = ::testing::AddGlobalTestEnvironment(new Remember);

}  // namespace
