// The encoder's sliding window and its match trees: one binary search tree of window positions per
// first byte, ordered by the 15 bytes that start at each position.
#pragma once

#include <array>
#include <cstdint>

#include "package/codec_format.h"

namespace rova::codec {

class MatchFinder {
  public:
    static constexpr int kNone = kWindowSize; // an empty link; its slot absorbs writes through it

    // Clears the window to zero, fills positions 0..4080 with spaces and empties every tree.
    void start();

    // Stores a byte at a window position, mirrored past the end so that 15-byte reads never wrap.
    void store(int position, std::uint8_t byte) {
        m_window[position] = byte;
        if (position < kLongestMatch - 1) m_window[position + kWindowSize] = byte;
    }
    std::uint8_t at(int position) const { return m_window[position]; }

    // Adds the string at `position` to its tree and records the longest (then nearest) earlier match
    // met on the way down. A full 15-byte match replaces the older node.
    void insert(int position);
    // Takes a position out of its tree; positions not in a tree are ignored.
    void remove(int position);

    int match_length() const { return m_match_length; }
    // The distance value: (current position - match position) mod 4096, minus one.
    int match_distance() const { return m_match_distance; }

  private:
    static constexpr int kRoots = kWindowSize + 1; // root of first byte b sits at kRoots + b
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;

    // Which link of `node` points at `child`; a root only ever has a right child.
    void replace(int node, int position);
    // The left link in the low half, the right link in the high half.
    std::uint32_t both_links(int node) const {
        return m_child[node][kLeft] | static_cast<std::uint32_t>(m_child[node][kRight]) << 16;
    }
    int side_of(int node, int child) const { return m_child[node][kRight] == child ? kRight : kLeft; }

    // Positions 4096..4109 mirror 0..13, so that 15 bytes from any position are contiguous.
    std::array<std::uint8_t, kWindowSize + kLongestMatch - 1> m_window{};
    // Left and right child of each position (4096 is the spare "none" slot) and of each root.
    std::array<std::array<std::uint16_t, 2>, kRoots + 256> m_child{};
    std::array<std::uint16_t, kWindowSize + 1> m_parent{};
    int m_match_length = 0;
    int m_match_distance = 0;
};

} // namespace rova::codec
