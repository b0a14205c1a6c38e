// Fixed parameters of the compressed stream and the prefix code of match distances.
#pragma once

#include <array>
#include <cstdint>

namespace rova::codec {

inline constexpr std::uint8_t kMarker = 0x1F;
inline constexpr int kHeaderSize = 5; // marker byte, then the length big-endian

inline constexpr int kWindowSize = 4096; // positions are taken modulo this
inline constexpr int kWindowMask = kWindowSize - 1;
inline constexpr int kLongestMatch = 15;                           // also the look-ahead size
inline constexpr int kMatchThreshold = 2;                          // matches this short go out as literals
inline constexpr int kFirstPosition = kWindowSize - kLongestMatch; // 4081
inline constexpr std::uint8_t kWindowFill = 0x20;

inline constexpr int kSymbols = 256 + kLongestMatch - kMatchThreshold; // 269: bytes, then lengths 3..15
inline constexpr int kFirstLengthSymbol = 256;
inline constexpr int kNodes = 2 * kSymbols - 1; // 537
inline constexpr int kRoot = kNodes - 1;        // 536
inline constexpr std::uint16_t kCountLimit = 0x8000;

// A match of length n travels as symbol n + 253.
constexpr int length_symbol(int length) {
    return length + kFirstLengthSymbol - kMatchThreshold - 1;
}
constexpr int symbol_length(int symbol) {
    return symbol - kFirstLengthSymbol + kMatchThreshold + 1;
}

// The upper six bits of a distance value use a fixed canonical prefix code of 3 to 8 bits.
constexpr int distance_code_length(int upper) {
    if (upper < 1) return 3;
    if (upper < 4) return 4;
    if (upper < 12) return 5;
    if (upper < 24) return 6;
    if (upper < 48) return 7;
    return 8;
}

struct PrefixCode {
    std::uint8_t bits;
    std::uint8_t length;
};

// Canonical: each code is the previous one plus one, shifted left when the length grows.
constexpr std::array<PrefixCode, 64> make_distance_codes() {
    std::array<PrefixCode, 64> codes{};
    unsigned code = 0;
    int length = distance_code_length(0);
    codes[0] = {0, static_cast<std::uint8_t>(length)};
    for (int upper = 1; upper < 64; ++upper) {
        int next_length = distance_code_length(upper);
        code = (code + 1) << (next_length - length);
        length = next_length;
        codes[upper] = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(length)};
    }
    return codes;
}

inline constexpr std::array<PrefixCode, 64> kDistanceCodes = make_distance_codes();

// For every 8-bit value, the upper six bits (in `bits`) and code length of the prefix it starts with.
constexpr std::array<PrefixCode, 256> make_distance_decoding() {
    std::array<PrefixCode, 256> table{};
    for (int upper = 0; upper < 64; ++upper) {
        const PrefixCode code = kDistanceCodes[upper];
        const int spare = 8 - code.length;
        const int first = code.bits << spare;
        for (int v = first; v < first + (1 << spare); ++v)
            table[v] = {static_cast<std::uint8_t>(upper), code.length};
    }
    return table;
}

inline constexpr std::array<PrefixCode, 256> kDistanceDecoding = make_distance_decoding();

static_assert(kDistanceCodes[1].bits == 0b0010 && kDistanceCodes[4].bits == 0b01010);
static_assert(kDistanceCodes[12].bits == 0b100100 && kDistanceCodes[24].bits == 0b1100000);
static_assert(kDistanceCodes[48].bits == 0b11110000 && kDistanceCodes[63].bits == 0b11111111);

} // namespace rova::codec
