// The program's random generator, shared by the question-set draw and the student-list import:
// a 32-bit linear congruential generator (s = s x 134775813 + 1 modulo 2^32) whose draw below n
// is the high 32 bits of the 64-bit product s x n. Callers seed it per operation from the clock;
// tests give it a fixed seed.
#pragma once

#include <cstdint>

class TRandom {
 public:
  explicit TRandom(std::uint32_t seed) : State(seed) {}
  // Seeded from the low 32 bits of the monotonic clock's nanosecond count.
  static TRandom FromClock();

  // Advances the state and returns a value in 0 .. n - 1; 0 when n is 0.
  std::uint32_t Below(std::uint32_t n);

  std::uint32_t State;  // the generator's whole state, readable so tests can follow it
};
