// A growable block of bytes for large downloads. It lives in pages of its own: growing moves the pages
// instead of copying the bytes, and on a machine with transparent huge pages it asks for them, so filling
// a hundred megabytes costs a few hundred page faults instead of tens of thousands.
#pragma once

#include <cstddef>
#include <string_view>

namespace rova::platform {

class LargeBytes {
  public:
    LargeBytes() = default;
    ~LargeBytes();
    LargeBytes(LargeBytes&& other) noexcept;
    LargeBytes& operator=(LargeBytes&& other) noexcept;
    LargeBytes(const LargeBytes&) = delete;
    LargeBytes& operator=(const LargeBytes&) = delete;

    // Room for at least `capacity` bytes, the bytes held kept; false (nothing changed) when the
    // system has no memory for it.
    [[nodiscard]] bool reserve(std::size_t capacity);
    // Adds `count` bytes at the end; the room must be there (reserve first).
    void append(const char* bytes, std::size_t count);
    // The end of the bytes, with `capacity() - size()` bytes of room; commit() adds what was written.
    char* end() { return m_data + m_size; }
    void commit(std::size_t count) { m_size += count; }
    // Gives every page back.
    void release();

    std::string_view view() const { return {m_data, m_size}; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }

  private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace rova::platform
