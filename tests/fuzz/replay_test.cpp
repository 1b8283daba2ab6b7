// Every seed of the fuzz corpus, and every input that once made a fuzzer
// fail (kept under crashes/), run through the fuzz targets in the ordinary
// and the sanitizer builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "targets.h"

namespace {

namespace fs = std::filesystem;

template <typename Target>
void replayall(const char* name, Target target) {
    int seen = 0;
    for (const char* kind : {"corpus", "crashes"}) {
        fs::path dir = fs::path(KESTRIX_SOURCE_DIR) / "tests" / "fuzz" / kind / name;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Named first, so that a crash shows which input it was.
            std::fprintf(stderr, "input %s\n", entry.path().c_str());
            target(bytes.data(), bytes.size());
            ++seen;
        }
    }
    EXPECT_GT(seen, 0) << "no inputs for " << name;
}

}  // namespace

TEST(FuzzInputs, GameFiles) { replayall("gamefile", fuzz::gamefile); }
TEST(FuzzInputs, TerminalKeys) { replayall("keys", fuzz::keys); }
TEST(FuzzInputs, EngineProtocol) { replayall("gtp", fuzz::gtp); }
