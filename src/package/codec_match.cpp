// Insertion and removal in the encoder's match trees. The order of visits decides which of several
// equally long matches is chosen, and that choice is part of the stream: keep the walk as it is.
#include "package/codec_match.h"

#include <bit>
#include <cstring>

namespace rova::codec {

namespace {

// Eight bytes as a big-endian number, so that comparing numbers compares the bytes in order.
std::uint64_t load_ordered(const std::uint8_t* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
    return value;
}

// Candidates are ranked by length, then by nearness: the larger rank wins.
constexpr int kDistanceBits = 13;
constexpr int rank(int length, int distance) {
    return (length << kDistanceBits) | (kWindowMask - distance);
}

} // namespace

void MatchFinder::start() {
    m_window.fill(0);
    std::memset(m_window.data(), kWindowFill, kFirstPosition);
    for (auto& links : m_child)
        links = {kNone, kNone};
    m_parent.fill(kNone);
    m_match_length = 0;
    m_match_distance = 0;
}

void MatchFinder::insert(int position) {
    // Bytes 1..14 of the key, as two overlapping numbers (bytes 7 and 8 are in both; comparing them
    // twice is harmless and keeps every load inside the window).
    const std::uint8_t* key = &m_window[position];
    const std::uint64_t key_head = load_ordered(key + 1);
    const std::uint64_t key_tail = load_ordered(key + 7);
    int node = kRoots + key[0];
    int side = kRight; // the root sends every string to its right
    m_child[position] = {kNone, kNone};
    // Matches of kMatchThreshold bytes or fewer never win.
    int best = rank(kMatchThreshold, kWindowMask);
    // Both links of the current node are fetched with its bytes, before the side is known.
    std::uint32_t links = both_links(node);
    for (;;) {
        const int next = static_cast<int>(links >> (16 * side)) & 0xFFFF;
        if (next == kNone) {
            m_child[node][side] = static_cast<std::uint16_t>(position);
            m_parent[position] = static_cast<std::uint16_t>(node);
            break;
        }
        node = next;
        links = both_links(node);
        const std::uint64_t head = load_ordered(&m_window[node + 1]);
        const std::uint64_t tail = load_ordered(&m_window[node + 7]);
        // The first differing byte decides the side (greater or equal goes right) and the length;
        // countl_zero of 0 is 64, so strings that agree throughout get length 15.
        const bool head_differs = key_head != head;
        side = (head_differs ? key_head > head : key_tail > tail) ? kRight : kLeft;
        const int length = head_differs ? 1 + std::countl_zero(key_head ^ head) / 8
                                        : 7 + std::countl_zero(key_tail ^ tail) / 8;
        const int candidate = rank(length, ((position - node) & kWindowMask) - 1);
        best = candidate > best ? candidate : best;
        if (length == kLongestMatch) {
            replace(node, position);
            break;
        }
    }
    if (best >> kDistanceBits > kMatchThreshold) {
        m_match_length = best >> kDistanceBits;
        m_match_distance = kWindowMask - (best & kWindowMask);
    } else {
        m_match_length = 0;
    }
}

void MatchFinder::replace(int node, int position) {
    // The new position takes the old node's place, which leaves the tree.
    const int above = m_parent[node];
    m_parent[position] = static_cast<std::uint16_t>(above);
    m_child[position] = m_child[node];
    m_parent[m_child[node][kLeft]] = static_cast<std::uint16_t>(position);
    m_parent[m_child[node][kRight]] = static_cast<std::uint16_t>(position);
    m_child[above][side_of(above, node)] = static_cast<std::uint16_t>(position);
    m_parent[node] = kNone;
}

void MatchFinder::remove(int position) {
    if (m_parent[position] == kNone) return;
    auto& links = m_child[position];
    int heir;
    if (links[kRight] == kNone) {
        heir = links[kLeft];
    } else if (links[kLeft] == kNone) {
        heir = links[kRight];
    } else {
        // The rightmost node of the left subtree takes the place.
        heir = links[kLeft];
        if (m_child[heir][kRight] != kNone) {
            do
                heir = m_child[heir][kRight];
            while (m_child[heir][kRight] != kNone);
            const int heir_parent = m_parent[heir];
            const int heir_left = m_child[heir][kLeft];
            m_child[heir_parent][kRight] = static_cast<std::uint16_t>(heir_left);
            m_parent[heir_left] = static_cast<std::uint16_t>(heir_parent);
            m_child[heir][kLeft] = links[kLeft];
            m_parent[links[kLeft]] = static_cast<std::uint16_t>(heir);
        }
        m_child[heir][kRight] = links[kRight];
        m_parent[links[kRight]] = static_cast<std::uint16_t>(heir);
    }
    const int above = m_parent[position];
    m_parent[heir] = static_cast<std::uint16_t>(above);
    m_child[above][side_of(above, position)] = static_cast<std::uint16_t>(heir);
    m_parent[position] = kNone;
}

} // namespace rova::codec
