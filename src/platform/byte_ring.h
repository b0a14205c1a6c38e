// Bytes that arrive faster than they are taken, held in a ring: taking from the front never moves the
// bytes behind it, so each byte is copied once in and once out. The room grows on demand up to what the
// producer needs (it lives in the pages of a LargeBytes, huge pages once it is large) and is kept.
#pragma once

#include <cstddef>

#include "platform/large_bytes.h"

namespace rova::platform {

class ByteRing {
  public:
    // Adds `count` bytes at the back; false (nothing changed) when there is no memory for them.
    [[nodiscard]] bool put(const char* bytes, std::size_t count);
    // Moves up to `count` bytes from the front to `out`, which has room for them; the bytes moved.
    std::size_t take(char* out, std::size_t count);

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_bytes.capacity(); }

  private:
    // Room for `wanted` bytes, the held ones moved to the front in order.
    bool grow(std::size_t wanted);

    LargeBytes m_bytes; // only its room is used: its own size stays 0
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};

} // namespace rova::platform
