// Start and rebuild of the adaptive Huffman code tree.
#include "package/codec_tree.h"

#include <algorithm>

namespace rova::codec {

void CodeTree::start() {
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        m_count[symbol] = 1;
        m_child[symbol] = static_cast<std::uint16_t>(kNodes + symbol);
        m_parent[kNodes + symbol] = static_cast<std::uint16_t>(symbol);
    }
    for (int first = 0, node = kSymbols; node < kNodes; ++node, first += 2) {
        m_count[node] = static_cast<std::uint16_t>(m_count[first] + m_count[first + 1]);
        m_child[node] = static_cast<std::uint16_t>(first);
        m_parent[first] = m_parent[first + 1] = static_cast<std::uint16_t>(node);
    }
    std::fill(m_count.begin() + kNodes, m_count.end(), std::uint16_t{0xFFFF});
    m_parent[kRoot] = 0;
}

void CodeTree::rebuild() {
    // 1. Gather the leaves, in node order, into nodes 0..268 with halved counts (rounded up).
    int gathered = 0;
    for (int node = 0; node < kNodes; ++node) {
        if (m_child[node] >= kNodes) {
            m_count[gathered] = static_cast<std::uint16_t>((m_count[node] + 1) / 2);
            m_child[gathered] = m_child[node];
            ++gathered;
        }
    }
    // 2. Pair nodes from the bottom up and insert each sum where the order keeps it sorted; equal
    //    counts go after the existing ones.
    for (int first = 0, node = kSymbols; node < kNodes; ++node, first += 2) {
        const std::uint16_t sum = static_cast<std::uint16_t>(m_count[first] + m_count[first + 1]);
        int place = node - 1;
        while (sum < m_count[place])
            --place;
        ++place;
        std::copy_backward(m_count.begin() + place, m_count.begin() + node, m_count.begin() + node + 1);
        std::copy_backward(m_child.begin() + place, m_child.begin() + node, m_child.begin() + node + 1);
        m_count[place] = sum;
        m_child[place] = static_cast<std::uint16_t>(first);
    }
    // 3. Point every child back at its parent.
    for (int node = 0; node < kNodes; ++node) {
        const int child = m_child[node];
        if (child >= kNodes)
            m_parent[child] = static_cast<std::uint16_t>(node);
        else
            m_parent[child] = m_parent[child + 1] = static_cast<std::uint16_t>(node);
    }
}

} // namespace rova::codec
