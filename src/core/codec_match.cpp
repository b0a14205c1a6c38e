// Insertion and removal in the encoder's match trees. The order of visits decides which of several
// equally long matches is chosen, and that choice is part of the stream: keep the walk as it is.
#include "core/codec_match.h"

#include <bit>
#include <cstring>

namespace rova::codec {

namespace {

std::uint64_t load64(const std::uint8_t* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Index of the first byte where two 15-byte strings differ after their shared first byte, or 15.
int common_length(const std::uint8_t* key, const std::uint8_t* other) {
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t diff = load64(key + 1) ^ load64(other + 1);
    if (diff != 0) return 1 + std::countr_zero(diff) / 8;
    // Bytes 7 and 8 are read again; they are already known to agree.
    diff = load64(key + 7) ^ load64(other + 7);
    if (diff != 0) return 7 + std::countr_zero(diff) / 8;
    return kLongestMatch;
}

} // namespace

void MatchFinder::start() {
    m_window.fill(0);
    std::memset(m_window.data(), kWindowFill, kFirstPosition);
    m_left.fill(kNone);
    m_parent.fill(kNone);
    m_right.fill(kNone);
    m_match_length = 0;
    m_match_distance = 0;
}

void MatchFinder::insert(int position) {
    const std::uint8_t* key = &m_window[position];
    int node = kRoots + key[0];
    int order = 1; // the root sends every string to its right
    m_left[position] = m_right[position] = kNone;
    m_match_length = 0;
    for (;;) {
        auto& link = order >= 0 ? m_right[node] : m_left[node];
        if (link == kNone) {
            link = static_cast<std::uint16_t>(position);
            m_parent[position] = static_cast<std::uint16_t>(node);
            return;
        }
        node = link;
        const int length = common_length(key, &m_window[node]);
        order = length < kLongestMatch ? key[length] - m_window[node + length] : 0;
        if (length > kMatchThreshold) {
            const int distance = ((position - node) & kWindowMask) - 1;
            if (length > m_match_length) {
                m_match_length = length;
                m_match_distance = distance;
                if (length == kLongestMatch) break;
            } else if (length == m_match_length && distance < m_match_distance) {
                m_match_distance = distance; // ties go to the nearest occurrence
            }
        }
    }
    // A full match: the new position takes the old node's place, which leaves the tree.
    m_parent[position] = m_parent[node];
    m_left[position] = m_left[node];
    m_right[position] = m_right[node];
    m_parent[m_left[node]] = static_cast<std::uint16_t>(position);
    m_parent[m_right[node]] = static_cast<std::uint16_t>(position);
    const int above = m_parent[node];
    if (m_right[above] == node)
        m_right[above] = static_cast<std::uint16_t>(position);
    else
        m_left[above] = static_cast<std::uint16_t>(position);
    m_parent[node] = kNone;
}

void MatchFinder::remove(int position) {
    if (m_parent[position] == kNone) return;
    int heir;
    if (m_right[position] == kNone) {
        heir = m_left[position];
    } else if (m_left[position] == kNone) {
        heir = m_right[position];
    } else {
        // The rightmost node of the left subtree takes the place.
        heir = m_left[position];
        if (m_right[heir] != kNone) {
            do
                heir = m_right[heir];
            while (m_right[heir] != kNone);
            m_right[m_parent[heir]] = m_left[heir];
            m_parent[m_left[heir]] = m_parent[heir];
            m_left[heir] = m_left[position];
            m_parent[m_left[position]] = static_cast<std::uint16_t>(heir);
        }
        m_right[heir] = m_right[position];
        m_parent[m_right[position]] = static_cast<std::uint16_t>(heir);
    }
    const int above = m_parent[position];
    m_parent[heir] = static_cast<std::uint16_t>(above);
    if (m_right[above] == position)
        m_right[above] = static_cast<std::uint16_t>(heir);
    else
        m_left[above] = static_cast<std::uint16_t>(heir);
    m_parent[position] = kNone;
}

} // namespace rova::codec
