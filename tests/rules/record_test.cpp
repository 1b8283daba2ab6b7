#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/timing.h"
#include "game/loop.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/record.h"
#include "rules_fixture.h"
#include "ui/sound.h"

using kxtest::build;
using kxtest::index;

namespace {

int word(int x, int y, int colour) { return x + 32 * y + 1024 * colour; }

// Plays (x, y) for the side to move as the game loop does.
bool play(int x, int y) {
    kx::cxpos = static_cast<int16_t>(x);
    kx::cypos = static_cast<int16_t>(y);
    kx::putpiece(x, y, kx::ccolor, 0);
    if (!kx::islegal) return false;
    kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
    return true;
}

// The first legal square of the side to move, in row order.
bool playfirst() {
    for (int y = 1; y <= kx::boardy; ++y)
        for (int x = 1; x <= kx::boardx; ++x)
            if (kx::board[index(x, y)] == 0 && play(x, y)) return true;
    return false;
}

void pass() {
    ++kx::npass;
    kx::putpass();
    kx::ccolor = static_cast<int16_t>(3 - kx::ccolor);
}

std::array<int16_t, kx::kBoardCells> snapshot() { return std::to_array(kx::board); }

std::vector<int> record() { return std::vector<int>(kx::mgame + 1, kx::mgame + 1 + kx::ngame); }

TEST(Record, MoveAndPassWords) {
    build(8, 0);
    kx::npass = 1;
    ASSERT_TRUE(play(4, 3));
    EXPECT_EQ(kx::mgame[1], 2148);
    EXPECT_EQ(kx::npass, 0);
    EXPECT_EQ(kx::board[index(4, 3)], 2);
    EXPECT_EQ(kx::board[index(4, 4)], 2);
    EXPECT_EQ(kx::tpos, index(4, 3));
    pass();
    EXPECT_EQ(kx::mgame[2], 1024);
    EXPECT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::npass, 1);
}

TEST(Record, UnplayableSquaresChangeNothing) {
    struct Case { const char* name; int x, y, colour; };
    const Case cases[] = {
        {"no capture", 5, 3, 2}, {"occupied", 4, 4, 2}, {"column 0", 0, 4, 2},
        {"past the last column", 9, 4, 2}, {"row 0", 4, 0, 2}, {"wrong colour", 4, 3, 1},
    };
    for (const Case& c : cases) {
        build(8, 0);
        kx::npass = 1;
        const auto before = snapshot();
        kx::cxpos = static_cast<int16_t>(c.x);
        kx::cypos = static_cast<int16_t>(c.y);
        kx::putpiece(c.x, c.y, c.colour, 0);
        EXPECT_EQ(kx::islegal, 0) << c.name;
        EXPECT_EQ(kx::ngame, 0) << c.name;
        EXPECT_EQ(kx::npass, 1) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
}

TEST(Record, UndoTakesBackOneEntryAtATime) {
    build(8, 0);
    const auto start = snapshot();
    kx::undomove();   // nothing to take back
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(snapshot(), start);
    EXPECT_EQ(kx::ccolor, 2);

    ASSERT_TRUE(play(4, 3));
    const auto afterd3 = snapshot();
    ASSERT_TRUE(play(3, 3));   // white's reply
    kx::totaltime = 99;
    kx::timermoves = 3;
    kx::automode = 1;
    kx::endsound = 0;

    kx::undomove();
    EXPECT_EQ(snapshot(), afterd3);
    EXPECT_EQ(kx::ccolor, 1);
    EXPECT_EQ(record(), std::vector<int>{2148});
    EXPECT_EQ(kx::totaltime, 0);
    EXPECT_EQ(kx::timermoves, 0);
    EXPECT_EQ(kx::automode, 0);
    EXPECT_EQ(kx::endsound, 1);

    kx::undomove();
    EXPECT_EQ(snapshot(), start);
    EXPECT_EQ(kx::ccolor, 2);
    EXPECT_EQ(kx::ngame, 0);
}

// A record that starts from an edited position goes back to that position.
TEST(Record, UndoInASetUpGame) {
    build(8, 0);
    kx::board[index(1, 1)] = -4;
    kx::board[index(6, 6)] = 2;
    kx::ccolor = 1;   // white to move first
    kx::saveinitbrd();
    kx::initcolor = kx::ccolor;
    kx::fullgame = 0;
    kx::ngame = 0;
    const auto edited = snapshot();

    ASSERT_TRUE(playfirst());
    ASSERT_EQ(kx::mgame[1] / 1024, 1);
    ASSERT_TRUE(playfirst());
    ASSERT_TRUE(playfirst());
    ASSERT_EQ(kx::ngame, 3);
    const auto aftertwo = [] {
        kx::undomove();
        return snapshot();
    }();
    EXPECT_EQ(kx::ngame, 2);
    EXPECT_EQ(kx::ccolor, 1);
    kx::undomove();
    kx::undomove();
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(kx::fullgame, 0);
    EXPECT_EQ(kx::ccolor, 1);
    EXPECT_EQ(snapshot(), edited);
    // Playing the two moves again gives the same position as before.
    ASSERT_TRUE(playfirst());
    ASSERT_TRUE(playfirst());
    EXPECT_EQ(snapshot(), aftertwo);
}

TEST(Record, ReplayDropsPasses) {
    build(8, 0);
    ASSERT_TRUE(play(4, 3));
    pass();                     // white
    ASSERT_TRUE(play(6, 6));    // black again: F6 takes E5
    pass();                     // white
    ASSERT_EQ(kx::ngame, 4);
    const auto position = snapshot();
    kx::npass = 1;
    kx::replaygame(0);
    EXPECT_EQ(record(), (std::vector<int>{2148, word(6, 6, 2)}));
    EXPECT_EQ(snapshot(), position);
    EXPECT_EQ(kx::npass, 0);
    // The last pass still tells the side to move.
    EXPECT_EQ(kx::ccolor, 2);
}

// Entries a damaged file can hold end the replay where they stand.
TEST(Record, ReplayStopsAtAnEntryThatIsNoMove) {
    struct Case { const char* name; int entry; int tomove; };
    const Case cases[] = {
        {"no capture", word(1, 1, 1), 1},
        {"occupied square", word(4, 4, 1), 1},
        {"past the last column", word(25, 3, 1), 1},
        {"row 0", word(4, 0, 1), 1},
        {"no side", word(3, 3, 3), 1},
        {"no side, colour 0", word(3, 3, 0), 1},
        {"black twice, E3 no capture", word(5, 3, 2), 2},
    };
    for (const Case& c : cases) {
        build(8, 0);
        ASSERT_TRUE(play(4, 3));
        const auto afterd3 = snapshot();
        kx::mgame[2] = static_cast<int16_t>(c.entry);
        kx::mgame[3] = static_cast<int16_t>(word(3, 3, 1));
        kx::ngame = 3;
        kx::replaygame(0);
        EXPECT_EQ(record(), std::vector<int>{2148}) << c.name;
        EXPECT_EQ(snapshot(), afterd3) << c.name;
        EXPECT_EQ(kx::ccolor, c.tomove) << c.name;
    }
}

TEST(Record, ReplayReadsNoFurtherThanTheRecord) {
    build(8, 0);
    for (int i = 1; i < kx::kRecordSize; ++i) kx::mgame[i] = 1024 * (2 - i % 2);
    kx::ngame = 30000;   // a damaged count
    kx::replaygame(0);
    EXPECT_EQ(kx::ngame, 0);
    EXPECT_EQ(kx::ccolor, 2);   // the last pass was white's
}

// Only passes after the end can fill the record: they stop being written,
// and the game goes on passing.
TEST(Record, FullRecordKeepsItsLastEntry) {
    build(8, 0);
    ASSERT_TRUE(play(4, 3));
    while (kx::ngame < kx::kRecordSize - 1) pass();
    const int last = kx::mgame[kx::kRecordSize - 1];
    const int16_t side = kx::ccolor;
    pass();
    pass();
    pass();
    EXPECT_EQ(kx::ngame, kx::kRecordSize - 1);
    EXPECT_EQ(kx::mgame[kx::kRecordSize - 1], last);
    EXPECT_EQ(kx::ccolor, 3 - side);
    EXPECT_EQ(kx::npass, kx::kRecordSize - 2 + 3);
    kx::undomove();
    EXPECT_EQ(record(), std::vector<int>{2148});
}

// Should a move still come on a full record, the passes make room for it and
// the record replays to the same board.
TEST(Record, MoveOnAFullRecordDropsThePasses) {
    build(8, 0);
    ASSERT_TRUE(play(4, 3));
    while (kx::ngame < kx::kRecordSize - 1) pass();
    if (kx::ccolor != 1) pass();
    ASSERT_EQ(kx::ngame, kx::kRecordSize - 1);
    ASSERT_TRUE(play(3, 3));   // white C3
    EXPECT_EQ(record(), (std::vector<int>{2148, word(3, 3, 1)}));
    const auto position = snapshot();
    kx::replaygame(0);
    EXPECT_EQ(snapshot(), position);
    EXPECT_EQ(kx::ccolor, 2);
}

TEST(Record, SavedStartCoversTheWholeRing) {
    build(19, 0);
    kx::board[440] = 7;   // the last ring square, marked
    kx::board[441] = 9;   // past it: copied by the snapshot, never restored
    kx::saveinitbrd();
    EXPECT_EQ(kx::initbrd[440], 7);
    EXPECT_EQ(kx::initbrd[441], 9);
}

}  // namespace
