// The shared random generator: states and draws worked out by hand from
// s' = s x 134775813 + 1 (mod 2^32) and draw = (s' x n) >> 32.
#include "session/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct TDraw {
  std::uint32_t Below;
  std::uint32_t Expected;
  std::uint32_t StateAfter;
};

struct TCase {
  const char* Id;
  std::uint32_t Seed;
  std::vector<TDraw> Draws;
};

}  // namespace

TEST(Random, FollowsTheLinearCongruenceAndTakesTheHighHalfOfTheProduct) {
  const TCase cases[] = {
      // 0 -> 1 -> 134775814: both products stay below 2^32, so the first draws are 0.
      {"seed 0", 0, {{10, 0, 1}, {10, 0, 134775814}, {10, 8, 3698175007u}, {100, 20, 870078620u}}},
      {"seed 1", 1, {{1000, 31, 134775814}, {1000, 861, 3698175007u}}},
      // -1 x 134775813 + 1 = 2^32 - 134775812; times (2^32 - 1), the high half is one less.
      {"state wraps", 0xFFFFFFFFu, {{0xFFFFFFFFu, 4160191483u, 4160191484u}, {7, 1, 866343917u}}},
      // A draw below 1 is always 0 but still advances the state.
      {"below one", 12345, {{1, 0, 1655067934u}, {1, 0, 1242767767u}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TRandom random(c.Seed);
    for (const auto& draw : c.Draws) {
      EXPECT_EQ(random.Below(draw.Below), draw.Expected);
      EXPECT_EQ(random.State, draw.StateAfter);
    }
  }
}

TEST(Random, ClockSeedsDifferBetweenCalls) {
  // Two operations in a row must not replay the same draw.
  EXPECT_NE(TRandom::FromClock().State, TRandom::FromClock().State);
}
