// Counting in decimal text: a counter or a running sum that goes up by a small amount changes its last
// digits in place, which costs less than reading the number and writing it out again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace rova {

namespace decimal_detail {

// True when every byte of the word is a digit: its high half is 3, and adding 6 to its low half does
// not carry into the high half (no byte carries into the next one).
constexpr bool all_digits(std::uint64_t bytes) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
    constexpr std::uint64_t kThrees = 0x3030303030303030u;
    constexpr std::uint64_t kSixes = 0x0606060606060606u;
    return (bytes & kHigh) == kThrees && ((bytes + kSixes) & kHigh) == kThrees;
}

inline std::uint64_t four_bytes(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

} // namespace decimal_detail

// True when text is a number written the way the engine writes a non-negative number: "0", or digits
// that do not start with 0. Only then does adding to the digits give the text the number's sum has.
inline bool is_plain_decimal(std::string_view text) {
    const std::size_t size = text.size();
    const char* const at = text.data();
    if (size == 0 || (at[0] == '0' && size > 1)) return false;
    // Up to 8 bytes are checked as one word: the first and last four cover lengths 4 to 8, the first,
    // middle and last byte the shorter ones (the rest of the word is filled with digits).
    std::uint64_t word;
    if (size >= 4 && size <= 8) {
        word = decimal_detail::four_bytes(at) | decimal_detail::four_bytes(at + size - 4) << 32;
    } else if (size < 4) {
        word = 0x3030303030000000u | static_cast<std::uint64_t>(static_cast<unsigned char>(at[0])) |
               static_cast<std::uint64_t>(static_cast<unsigned char>(at[size / 2])) << 8 |
               static_cast<std::uint64_t>(static_cast<unsigned char>(at[size - 1])) << 16;
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            if (static_cast<unsigned>(static_cast<unsigned char>(at[i]) - unsigned{'0'}) >= 10) return false;
        }
        return true;
    }
    return decimal_detail::all_digits(word);
}

// The most digits add_to_plain_decimal can put in front of the text, for an amount of up to 10 digits.
inline constexpr std::size_t kMostCarriedDigits = 10;

// Adds amount to the plain decimal text (is_plain_decimal) of `size` bytes at `digits`, in place, and
// returns its new size. The amount is below 2^31; the buffer must have room for the carried digits:
// `size` plus as many as the amount has, plus one.
inline std::size_t add_to_plain_decimal(char* digits, std::size_t size, std::uint32_t amount) {
    std::uint32_t carry = amount;
    std::size_t at = size;
    while (carry != 0 && at != 0) {
        --at;
        const std::uint32_t sum = static_cast<std::uint32_t>(digits[at] - '0') + carry;
        // Mostly the last digit takes the amount and nothing carries.
        if (sum < 10) {
            digits[at] = static_cast<char>('0' + sum);
            return size;
        }
        digits[at] = static_cast<char>('0' + sum % 10);
        carry = sum / 10;
    }
    if (carry == 0) return size;
    // The carry becomes new leading digits: 99 + 1 is 100.
    char front[kMostCarriedDigits];
    std::size_t count = 0;
    for (; carry != 0; carry /= 10)
        front[count++] = static_cast<char>('0' + carry % 10);
    for (std::size_t i = size; i-- > 0;)
        digits[i + count] = digits[i];
    for (std::size_t i = 0; i < count; ++i)
        digits[i] = front[count - 1 - i];
    return size + count;
}

} // namespace rova
