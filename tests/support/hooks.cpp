// The test program stands where the game does: before any test runs it
// hands the rules and the engine their hooks as the game does at start.
#include <gtest/gtest.h>

#include "game/start.h"

namespace {

class GameHooks : public testing::Environment {
public:
    void SetUp() override { kx::hookfloors(); }
};

[[maybe_unused]] testing::Environment* const hooks = testing::AddGlobalTestEnvironment(new GameHooks);

}  // namespace
