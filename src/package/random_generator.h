// The engine's pseudo-random generator (xoshiro256**), seeded so that engines started together differ.
#pragma once

#include <cstdint>

namespace rova {

class RandomGenerator {
  public:
    // Seeds from the system's random source mixed with the clock at full resolution.
    RandomGenerator();
    explicit RandomGenerator(std::uint64_t seed) { seed_with(seed); }

    void seed_with(std::uint64_t seed);
    std::uint64_t next();
    // A value in 0..bound-1 (bound > 0), without modulo bias.
    std::uint32_t below(std::uint32_t bound);

  private:
    std::uint64_t m_state[4] = {};
};

} // namespace rova
