// The folders of src/ stand on floors: every #include "..." runs to its own
// folder or a lower one, so no circle can close between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; the files directly in src/ (main.cpp) stand above them all.
const std::vector<std::string> kFloors = {"platform", "state", "eval", "rules", "engine", "ui", "game"};

// Floors compare as numbers: "platform" is 0 and "game" is 6. The empty folder, meaning a file
// directly in src/, gives 7, above them all. An unknown folder gives -1, which callers must test
// for before comparing, since it would otherwise pass as the lowest floor.
int floorof(const std::string& folder) {
    if (folder.empty()) return static_cast<int>(kFloors.size());
    const auto at = std::find(kFloors.begin(), kFloors.end(), folder);
    return at == kFloors.end() ? -1 : static_cast<int>(at - kFloors.begin());
}

// Only the first part of the path counts, so "game/a/b.h" belongs to "game". A path without a
// slash gives "", the top floor.
std::string folderof(const std::string& path) {
    const size_t slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Files on no floor, includes that run up a floor, and circles between
// folders, each as one line.
std::vector<std::string> faults(const fs::path& root) {
    std::vector<std::string> found;
    std::map<std::string, std::set<std::string>> edges;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes the order of the faults repeatable,
    // which the exact comparison in FaultsAreFound needs.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        const std::string file = fs::relative(p, root).generic_string();
        const std::string from = folderof(file);
        if (floorof(from) < 0) {
            found.push_back(file + " is in a folder on no floor");
            // Its includes are not read, so such a file yields one fault and no edges.
            continue;
        }
        std::ifstream in(p);
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find_first_not_of(" \t");
            if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
            const size_t open = line.find('"', at);
            // Without an opening quote this is npos too, so the one test below covers either quote
            // missing.
            const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close == std::string::npos) continue;   // <system> headers
            const std::string target = line.substr(open + 1, close - open - 1);
            // A bare name is the including file's neighbour.
            const std::string to = target.find('/') == std::string::npos ? from : folderof(target);
            // Tested first, because -1 is never greater than the including file's floor and would
            // slip through the second test.
            if (floorof(to) < 0)
                found.push_back(file + " includes " + target + ", on no floor");
            else if (floorof(to) > floorof(from))
                found.push_back(file + " includes " + target + ", a floor up");
            // An include already reported still becomes an edge, so a circle shows up both as a
            // step up a floor and as a circle.
            if (to != from) edges[from].insert(to);
        }
    }

    // Circles: the folders that reach each other, each group named once.
    std::set<std::string> folders;
    for (const auto& [f, to] : edges) {
        folders.insert(f);
        folders.insert(to.begin(), to.end());
    }
    auto reach = edges;
    // Transitive closure: k, the folder passed through, must be the outermost loop, so that paths
    // through earlier folders are complete when longer ones are built on them.
    for (const std::string& k : folders)
        for (const std::string& i : folders)
            if (reach[i].count(k)) reach[i].insert(reach[k].begin(), reach[k].end());
    std::set<std::string> circles;
    // The ring always holds f itself, so a folder in no circle gives just its own name and is
    // skipped. Folders come in sorted order, so game and rules both build "game, rules" and the
    // set keeps one line.
    for (const std::string& f : folders) {
        std::string ring;
        for (const std::string& g : folders)
            if (g == f || (reach[f].count(g) && reach[g].count(f))) ring += (ring.empty() ? "" : ", ") + g;
        if (ring != f) circles.insert("circle through " + ring);
    }
    found.insert(found.end(), circles.begin(), circles.end());
    return found;
}

TEST(Layers, SourceStandsOnFloors) {
    for (const std::string& f : faults(fs::path(KESTRIX_SOURCE_DIR) / "src")) ADD_FAILURE() << f;
}

struct Tree {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> faults;
};

// Checks the checker: the test above would also pass if faults() never found anything.
TEST(Layers, FaultsAreFound) {
    const Tree trees[] = {
        {"down, across and to a neighbour",
         {{"main.cpp", "#include \"game/loop.h\"\n"},
          {"game/loop.cpp", "#include \"game/loop.h\"\n#include \"rules/board.h\"\n#include <vector>\n"},
          {"rules/board.cpp", "  #include \"board.h\"\n#include \"platform/pc.h\"\n"},
          {"platform/pc.h", "#pragma once\n"}},
         {}},
        {"up a floor",
         {{"rules/board.cpp", "#include \"game/loop.h\"\n"}, {"game/loop.h", "#pragma once\n"}},
         {"rules/board.cpp includes game/loop.h, a floor up"}},
        {"a circle",
         {{"rules/record.cpp", "#include \"game/loop.h\"\n"}, {"game/loop.cpp", "#include \"rules/record.h\"\n"}},
         {"rules/record.cpp includes game/loop.h, a floor up", "circle through game, rules"}},
        {"the rules drawing, the drawing reading the rules",
         {{"rules/record.cpp", "#include \"ui/draw.h\"\n"},
          {"ui/replay.cpp", "#include \"rules/record.h\"\n#include \"engine/search.h\"\n"}},
         {"rules/record.cpp includes ui/draw.h, a floor up", "circle through rules, ui"}},
        {"a folder on no floor",
         {{"tools/x.cpp", "#include \"rules/board.h\"\n"}, {"rules/moves.cpp", "#include \"tools/x.h\"\n"}},
         {"rules/moves.cpp includes tools/x.h, on no floor", "tools/x.cpp is in a folder on no floor"}},
    };
    // The process id keeps test runs at the same time out of each other's trees.
    const fs::path dir = fs::temp_directory_path() / ("kestrix-layers-" + std::to_string(::getpid()));
    for (const Tree& t : trees) {
        // Files left from the previous tree would add their own faults to this one.
        fs::remove_all(dir);
        for (const auto& [name, text] : t.files) {
            fs::create_directories((dir / name).parent_path());
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before faults() reads it.
            std::ofstream(dir / name) << text;
        }
        EXPECT_EQ(faults(dir), t.faults) << t.what;
    }
    fs::remove_all(dir);
}

}  // namespace
