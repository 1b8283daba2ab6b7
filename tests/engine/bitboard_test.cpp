// The word boards' own steps of the exact search, which take a position as
// words and leave the board alone, against the plain board's flip on the
// board itself.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/bitboard.h"
#include "engine/plainboard.h"
#include "rules/board.h"
#include "searchroot.h"

using namespace kx;
using kxtest::rootstate;

namespace {

template <class B> class WordBoard : public ::testing::Test {};

using Words = ::testing::Types<Bits64, Bits128>;
TYPED_TEST_SUITE(WordBoard, Words);

// The words of the pieces of colour c on the board.
template <class B> auto wordsof(int c) {
    decltype(B::white) w = 0;
    for (int y = 1; y <= boardy; ++y)
        for (int x = 1; x <= boardx; ++x)
            if (board[y * bmult + x] == c) w |= static_cast<decltype(w)>(1) << ((y - 1) * B::S + x - 1);
    return w;
}

// Pieces scattered at random, thin to full, on every size and shape the
// board takes, so that many empty squares have no piece beside them and
// many lines run to the edge: on every empty square for both colours, the
// flip from a position gives the plain board's count and the position the
// plain board turns to, the test the same count, and the position it
// started from is kept.
TYPED_TEST(WordBoard, FlipFromAPositionMatchesThePlainBoard) {
    using B = TypeParam;
    constexpr int lo = BitsLayout<decltype(B::white)>::smallest < 4 ? 4 : BitsLayout<decltype(B::white)>::smallest;
    constexpr int span = B::S - lo + 1;
    std::mt19937 rng(61 + span);
    int turned = 0, none = 0;
    for (int round = 0; round < 48 * span; ++round) {
        const int size = lo + round % span, shape = (round / span) % 16;
        boardx = boardy = static_cast<int16_t>(size);
        bmult = static_cast<int16_t>(size + 2);
        cornmode = static_cast<int16_t>(shape);
        newboard();
        const unsigned full = rng() % 101;
        for (int y = 1; y <= size; ++y)
            for (int x = 1; x <= size; ++x) {
                int16_t& sq = board[y * bmult + x];
                if (sq != -4) sq = static_cast<int16_t>(rng() % 100 < full ? 1 + rng() % 2 : 0);
            }
        ccolor = static_cast<int16_t>(1 + round % 2);
        rootstate();
        const std::string what = std::to_string(size) + " shape " + std::to_string(shape);
        ASSERT_TRUE(B::enter()) << what;
        const typename B::Pos at = B::here();
        int16_t saved[kBoardCells];
        std::memcpy(saved, board, sizeof saved);
        for (int i = 1; i <= nsqrs; ++i) {
            if (!PlainBoard::empty(i)) continue;
            for (int c = 1; c <= 2; ++c) {
                typename B::Pos to = at;
                const int n = B::flip(to, at, i, c, 0);
                EXPECT_EQ(B::test(at, i, c), n) << what << " position " << i;
                EXPECT_TRUE(B::here().w == at.w && B::here().b == at.b) << what << " position " << i;
                EXPECT_EQ(PlainBoard::flip(i, c), n) << what << " position " << i << " colour " << c;
                if (n) {
                    EXPECT_TRUE(to.w == wordsof<B>(1) && to.b == wordsof<B>(2))
                        << what << " position " << i << " colour " << c;
                    ++turned;
                } else {
                    ++none;
                }
                std::memcpy(board, saved, sizeof saved);
            }
        }
        B::leave();
    }
    EXPECT_GT(turned, 1000);
    EXPECT_GT(none, 1000);
}

}  // namespace
