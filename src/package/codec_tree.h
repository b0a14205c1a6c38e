// The adaptive Huffman code tree shared by both directions of the codec.
//
// Nodes are numbered so that counts never decrease with the node number (node 536 is the root).
// After every symbol both sides run the same update, so they always hold the same tree.
#pragma once

#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "package/codec_format.h"

namespace rova::codec {

class CodeTree {
  public:
    // Every symbol starts with count 1 in a balanced tree.
    void start();

    // Adds one to the symbol's count and restores the node order; rebuilds with halved counts when the
    // root has reached the count limit.
    void update(int symbol) {
        if (m_count[kRoot] == kCountLimit) rebuild();
        int node = m_parent[kNodes + symbol];
        do {
            const std::uint16_t raised = ++m_count[node];
            if (raised > m_count[node + 1]) {
                // Swap with the last node whose count is still below the raised one.
                const int last = last_below(node + 1, raised);
                m_count[node] = m_count[last];
                m_count[last] = raised;
                const int moved_up = m_child[node];
                m_parent[moved_up] = static_cast<std::uint16_t>(last);
                if (moved_up < kNodes) m_parent[moved_up + 1] = static_cast<std::uint16_t>(last);
                const int moved_down = m_child[last];
                m_child[last] = static_cast<std::uint16_t>(moved_up);
                m_parent[moved_down] = static_cast<std::uint16_t>(node);
                if (moved_down < kNodes) m_parent[moved_down + 1] = static_cast<std::uint16_t>(node);
                m_child[node] = static_cast<std::uint16_t>(moved_down);
                node = last;
            }
            node = m_parent[node];
        } while (node != 0);
    }

    // A node's children are child(n) and child(n) + 1; a value of kNodes + s or more is the leaf of s.
    int child(int node) const { return m_child[node]; }
    int parent(int node) const { return m_parent[node]; }
    int leaf_of(int symbol) const { return m_parent[kNodes + symbol]; }
    int count(int node) const { return m_count[node]; }

  private:
    void rebuild();

    // The last node from `from` on whose count is below `raised`; m_count[from] is below it. Runs of
    // equal counts are long in text, so eight counts are compared at a time where the machine can.
    int last_below(int from, std::uint16_t raised) const {
        int last = from;
#if defined(__SSE2__)
        const __m128i limit = _mm_set1_epi16(static_cast<short>(raised));
        const __m128i zero = _mm_setzero_si128();
        for (;;) {
            const __m128i counts =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_count.data() + last + 1));
            // raised - count saturates to 0 exactly where count >= raised.
            const int stops = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(limit, counts), zero));
            if (stops != 0) return last + (__builtin_ctz(static_cast<unsigned>(stops)) >> 1);
            last += 8;
        }
#else
        while (raised > m_count[last + 1])
            ++last;
        return last;
#endif
    }

    // The entries past the last node hold 0xFFFF so the search in update() always stops, also when it
    // reads eight counts at once.
    std::array<std::uint16_t, kNodes + 8> m_count{};
    std::array<std::uint16_t, kNodes> m_child{};
    // Entries below kNodes: the parent of each node; entry kNodes + s: the leaf holding symbol s.
    std::array<std::uint16_t, kNodes + kSymbols> m_parent{};
};

} // namespace rova::codec
