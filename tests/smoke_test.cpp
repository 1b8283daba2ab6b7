/*
 * Pins initial globals: bmult starts at 21, not boardx + 2.
 */
#include <gtest/gtest.h>

#include "rules/board.h"

TEST(Board, DefaultsBeforeTheFirstGame) {
    EXPECT_EQ(kx::boardx, 8);
    EXPECT_EQ(kx::bmult, 21);
}
