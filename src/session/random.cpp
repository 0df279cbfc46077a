/*
 * Steps a 32-bit linear congruential state and scales it into a range with a 64-bit multiply.
 */
#include "session/random.h"

#include <chrono>

TRandom TRandom::FromClock() {
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(ticks).count();
  return TRandom(static_cast<std::uint32_t>(nanoseconds));
}

std::uint32_t TRandom::Below(std::uint32_t n) {
  State = State * 134775813u + 1u;  // unsigned arithmetic wraps modulo 2^32
  // The high half of State*n: State 0x80000000 with n 10 gives 5.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(State) * n) >> 32);
}
