// xoshiro256** with a splitmix64 seed expansion: small state, fast, good enough for names and tokens.
#include "package/random_generator.h"

#include <chrono>
#include <random>

namespace rova {

namespace {

// Advances x in place by a fixed step on each call, so the four calls in seed_with mix four
// different inputs from one seed.
std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must lie in 1..63, since a shift by 64 is undefined; the callers pass 7 and 45.
std::uint64_t rotate_left(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

RandomGenerator::RandomGenerator() {
    std::random_device device;
    // Two 32-bit draws fill the high and low halves before the clock count is mixed in.
    std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    seed ^= static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    seed_with(seed);
}

void RandomGenerator::seed_with(std::uint64_t seed) {
    for (auto& word : m_state)
        word = splitmix64(seed);
}

std::uint64_t RandomGenerator::next() {
    // The output comes from the state before this step's update; t is taken before m_state[1]
    // changes below.
    const std::uint64_t result = rotate_left(m_state[1] * 5, 7) * 9;
    const std::uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotate_left(m_state[3], 45);
    return result;
}

// The result is the high 32 bits of a draw's top half times bound. Only when the low half falls
// below bound is it checked against 2^32 mod bound and redrawn: for bound 10 that is 6, so low
// halves 0..5 are drawn again.
std::uint32_t RandomGenerator::below(std::uint32_t bound) {
    // Lemire's multiply-and-reject.
    std::uint64_t product = (next() >> 32) * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        const std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
        while (low < threshold) {
            product = (next() >> 32) * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

} // namespace rova
