// A slow, literal encoder for the codec tests: plain arrays, one bit at a time, no shortcuts. The fast
// encoder must give exactly the same streams.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rova::codec::reference {

class Encoder {
  public:
    std::vector<std::uint8_t> run(std::span<const std::uint8_t> input) {
        const std::uint32_t size = static_cast<std::uint32_t>(input.size());
        // The header is the byte 0x1F followed by the input size in four big-endian bytes, so 20
        // bytes give 1F 00 00 00 14.
        m_out = {0x1F, std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8),
                 std::uint8_t(size)};
        // An empty input yields only the five header bytes, with no coded bits and no padding
        // byte.
        if (size == 0) return m_out;
        start_tree();
        // Every link starts empty, including the 256 per-byte roots at 4097..4352; m_left needs no
        // reset because insert sets it for each position it links.
        for (int i = 0; i < 4353; ++i)
            m_right[i] = kNil;
        for (int i = 0; i < 4097; ++i)
            m_up[i] = kNil;
        std::size_t next = 0;
        // s is the oldest window slot and r the start of the lookahead; r + 15 equals s modulo
        // 4096, so a byte written at s ends up as the last lookahead byte once both advance.
        int s = 0, r = 4081;
        // The history before the first byte is 4081 spaces, so a leading run of spaces can already
        // be sent as a match.
        for (int i = 0; i < 4081; ++i)
            m_window[i] = ' ';
        int len = 0;
        for (; len < 15 && next < input.size(); ++len)
            m_window[r + len] = input[next++];
        // Only the 15 space positions just before r enter the trees; insert(r) then leaves the
        // first match in m_match_length and m_match_distance.
        for (int i = 1; i <= 15; ++i)
            insert(r - i);
        insert(r);
        while (len > 0) {
            // A match found near the end can run past the bytes that are left, so it is cut to the
            // lookahead length.
            if (m_match_length > len) m_match_length = len;
            // insert records only matches of 3 or more, so a 1 or 2 here comes from that cut and
            // is sent as a single literal.
            if (m_match_length <= 2) {
                m_match_length = 1;
                send(m_window[r]);
            } else {
                // Lengths 3..15 become symbols 256..268, after the 256 byte values.
                send(253 + m_match_length);
                // The distance splits into a high part 0..63, sent with a prefix code of 3 to 8
                // bits, and 6 plain low bits.
                const int upper = m_match_distance >> 6;
                const int lengths[6][2] = {{0, 3}, {1, 4}, {4, 5}, {12, 6}, {24, 7}, {48, 8}};
                int code = 0, code_length = 3;
                // Each high part's code is built by counting: 0 is 000, 1 is 0010, 2 is 0011, 3 is
                // 0100, and 4 moves to 5 bits as 01010.
                for (int u = 1; u <= upper; ++u) {
                    int l = 3;
                    for (auto& row : lengths)
                        if (u >= row[0]) l = row[1];
                    code = (code + 1) << (l - code_length);
                    code_length = l;
                }
                for (int b = code_length - 1; b >= 0; --b)
                    put_bit((code >> b) & 1);
                for (int b = 5; b >= 0; --b)
                    put_bit((m_match_distance >> b) & 1);
            }
            const int last = m_match_length;
            int i = 0;
            for (; i < last && next < input.size(); ++i) {
                const std::uint8_t c = input[next++];
                // The oldest string leaves the trees before its first byte is overwritten.
                remove(s);
                m_window[s] = c;
                // The first 14 bytes are mirrored past the end, so comparing up to 15 bytes from
                // any r never has to wrap.
                if (s < 14) m_window[s + 4096] = c;
                s = (s + 1) & 4095;
                r = (r + 1) & 4095;
                insert(r);
            }
            // Once the input is used up the lookahead shrinks, and nothing is inserted once it is
            // empty.
            for (; i < last; ++i) {
                remove(s);
                s = (s + 1) & 4095;
                r = (r + 1) & 4095;
                if (--len != 0) insert(r);
            }
        }
        // A partial last byte is padded with zero bits on the low side.
        if (m_bit_count != 0) m_out.push_back(static_cast<std::uint8_t>(m_bits << (8 - m_bit_count)));
        return m_out;
    }

  private:
    // kNil is one past the last window position; m_left and m_up have a slot at that index, so
    // writes through an empty link land there instead of in a real node.
    static constexpr int kNil = 4096;

    void put_bit(int bit) {
        m_bits = (m_bits << 1) | bit;
        if (++m_bit_count == 8) {
            m_out.push_back(static_cast<std::uint8_t>(m_bits));
            m_bits = 0;
            m_bit_count = 0;
        }
    }

    // Leaves take positions 0..268 with count 1, and a child value of 537 or more marks a leaf for
    // symbol child - 537; internal nodes 269..536 each join a pair starting at an even position,
    // and the root at 536 gets count 269.
    void start_tree() {
        for (int i = 0; i < 269; ++i) {
            m_count[i] = 1;
            m_child[i] = 537 + i;
            m_node_parent[537 + i] = i;
        }
        for (int i = 0, j = 269; j <= 536; ++j, i += 2) {
            m_count[j] = m_count[i] + m_count[i + 1];
            m_child[j] = i;
            m_node_parent[i] = m_node_parent[i + 1] = j;
        }
        // This sentinel, above any count reached before a rebuild, stops the upward scan in
        // update; the root's parent 0 ends update's climb, since position 0 is never an internal
        // node.
        m_count[537] = 0xFFFF;
        m_node_parent[536] = 0;
    }

    // Leaves are kept in order with counts halved rounding up, so 5 becomes 3 and 1 stays 1.
    void rebuild() {
        int j = 0;
        for (int i = 0; i < 537; ++i) {
            if (m_child[i] >= 537) {
                m_count[j] = (m_count[i] + 1) / 2;
                m_child[j] = m_child[i];
                ++j;
            }
        }
        // Each new node sums the pair at i and i + 1 and is inserted after every node whose count
        // is not above it, so counts stay sorted and a tie puts the new node last.
        for (int i = 0, jj = 269; jj < 537; i += 2, ++jj) {
            const unsigned f = m_count[i] + m_count[i + 1];
            int k = jj - 1;
            while (f < m_count[k])
                --k;
            ++k;
            for (int m = jj; m > k; --m) {
                m_count[m] = m_count[m - 1];
                m_child[m] = m_child[m - 1];
            }
            m_count[k] = f;
            m_child[k] = i;
        }
        // Parent links are set only now because the shifts above moved nodes without fixing them.
        for (int i = 0; i < 537; ++i) {
            const int k = m_child[i];
            if (k >= 537)
                m_node_parent[k] = i;
            else
                m_node_parent[k] = m_node_parent[k + 1] = i;
        }
    }

    // Counts must stay non-decreasing by position: incrementing a 3 in a run 3, 3, 3, 5 gives 4,
    // which swaps with the last 3 before the climb goes on.
    void update(int symbol) {
        if (m_count[536] == 0x8000) rebuild();
        int c = m_node_parent[537 + symbol];
        do {
            const unsigned k = ++m_count[c];
            if (k > m_count[c + 1]) {
                int l = c + 1;
                while (k > m_count[l + 1])
                    ++l;
                // The nodes swap counts and subtrees; a child below 537 is an internal pair, so
                // both of its positions get the new parent.
                m_count[c] = m_count[l];
                m_count[l] = k;
                const int i = m_child[c];
                m_node_parent[i] = l;
                if (i < 537) m_node_parent[i + 1] = l;
                const int j = m_child[l];
                m_child[l] = i;
                m_node_parent[j] = c;
                if (j < 537) m_node_parent[j + 1] = c;
                m_child[c] = j;
                c = l;
            }
            c = m_node_parent[c];
        } while (c != 0);
    }

    // The code is the low position bit of each node from the leaf up to but not including the
    // root, sent root first; the tree is updated only after sending, so the expander can follow
    // the same steps.
    void send(int symbol) {
        std::vector<int> path;
        for (int k = m_node_parent[537 + symbol]; k != 536; k = m_node_parent[k])
            path.push_back(k & 1);
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            put_bit(*it);
        update(symbol);
    }

    // Positions with the same first byte form a tree hung on m_right of 4097 + byte, ordered by
    // their next 14 bytes; the walk records the longest match of 3 or more it passes.
    void insert(int r) {
        int cmp = 1;
        int p = 4097 + m_window[r];
        m_right[r] = m_left[r] = kNil;
        m_match_length = 0;
        for (;;) {
            if (cmp >= 0) {
                if (m_right[p] != kNil) {
                    p = m_right[p];
                } else {
                    m_right[p] = r;
                    m_up[r] = p;
                    return;
                }
            } else {
                if (m_left[p] != kNil) {
                    p = m_left[p];
                } else {
                    m_left[p] = r;
                    m_up[r] = p;
                    return;
                }
            }
            int i = 1;
            for (; i < 15; ++i) {
                cmp = m_window[r + i] - m_window[p + i];
                if (cmp != 0) break;
            }
            if (i > 2) {
                // Distance counts back from r minus one, so the position just before r gives 0.
                const int distance = ((r - p) & 4095) - 1;
                if (i > m_match_length) {
                    m_match_distance = distance;
                    m_match_length = i;
                    // A full 15-byte match means p holds the same string, so r takes p's place and
                    // p leaves the tree.
                    if (i >= 15) break;
                }
                // Among equal lengths the nearest position wins, which fixes the stream for ties.
                if (i == m_match_length && distance < m_match_distance) m_match_distance = distance;
            }
        }
        m_up[r] = m_up[p];
        m_left[r] = m_left[p];
        m_right[r] = m_right[p];
        m_up[m_left[p]] = r;
        m_up[m_right[p]] = r;
        if (m_right[m_up[p]] == p)
            m_right[m_up[p]] = r;
        else
            m_left[m_up[p]] = r;
        m_up[p] = kNil;
    }

    // p is replaced by its one child or, with two children, by its in-order predecessor; positions
    // in no tree are skipped.
    void remove(int p) {
        if (m_up[p] == kNil) return;
        int q;
        if (m_right[p] == kNil) {
            q = m_left[p];
        } else if (m_left[p] == kNil) {
            q = m_right[p];
        } else {
            q = m_left[p];
            if (m_right[q] != kNil) {
                do
                    q = m_right[q];
                while (m_right[q] != kNil);
                m_right[m_up[q]] = m_left[q];
                m_up[m_left[q]] = m_up[q];
                m_left[q] = m_left[p];
                m_up[m_left[p]] = q;
            }
            m_right[q] = m_right[p];
            m_up[m_right[p]] = q;
        }
        m_up[q] = m_up[p];
        if (m_right[m_up[p]] == p)
            m_right[m_up[p]] = q;
        else
            m_left[m_up[p]] = q;
        m_up[p] = kNil;
    }

    std::vector<std::uint8_t> m_out;
    unsigned m_bits = 0;
    int m_bit_count = 0;
    unsigned m_count[538] = {};
    int m_child[537] = {};
    int m_node_parent[537 + 269] = {};
    std::uint8_t m_window[4096 + 14] = {};
    int m_left[4097] = {};
    int m_right[4353] = {};
    int m_up[4097] = {};
    int m_match_length = 0;
    int m_match_distance = 0;
};

} // namespace rova::codec::reference
