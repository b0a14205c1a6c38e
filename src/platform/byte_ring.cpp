#include "platform/byte_ring.h"

#include <algorithm>
#include <cstring>

namespace rova::platform {

namespace {
// A few small replies fit the first room; past it the ring takes whole huge pages, since a page fault
// per 4 KiB costs more than the copying over a large transfer.
constexpr std::size_t kFirstRoom = 64 << 10;
constexpr std::size_t kLargeRoom = 2 << 20;
} // namespace

bool ByteRing::grow(std::size_t wanted) {
    const std::size_t least = m_bytes.capacity() == 0 ? kFirstRoom : kLargeRoom;
    LargeBytes larger;
    if (!larger.reserve(std::max({wanted, m_bytes.capacity() * 2, least}))) return false;
    const std::size_t held = m_size;
    take(larger.end(), held);
    m_bytes = std::move(larger);
    m_head = 0;
    m_size = held;
    return true;
}

bool ByteRing::put(const char* bytes, std::size_t count) {
    if (count == 0) return true;
    if (count > m_bytes.capacity() - m_size && !grow(m_size + count)) return false;
    char* const room = m_bytes.end(); // the block's own size stays 0: its end is its start
    const std::size_t capacity = m_bytes.capacity();
    std::size_t tail = m_head + m_size;
    if (tail >= capacity) tail -= capacity;
    const std::size_t first = std::min(count, capacity - tail);
    std::memcpy(room + tail, bytes, first);
    std::memcpy(room, bytes + first, count - first);
    m_size += count;
    return true;
}

std::size_t ByteRing::take(char* out, std::size_t count) {
    const std::size_t n = std::min(count, m_size);
    if (n == 0) return 0;
    const char* const room = m_bytes.view().data();
    const std::size_t capacity = m_bytes.capacity();
    const std::size_t first = std::min(n, capacity - m_head);
    std::memcpy(out, room + m_head, first);
    std::memcpy(out + first, room, n - first);
    m_head += n;
    if (m_head >= capacity) m_head -= capacity;
    m_size -= n;
    if (m_size == 0) m_head = 0; // the next bytes start at the front, in one piece
    return n;
}

} // namespace rova::platform
