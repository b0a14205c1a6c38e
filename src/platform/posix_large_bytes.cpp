// The block on anonymous mappings: mremap moves its pages when it grows, and madvise asks for huge
// pages (a hint the kernel may ignore).
#include "platform/large_bytes.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

namespace rova::platform {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

// Small blocks in whole pages, large ones in whole huge pages so that every part can use one.
std::size_t rounded_size(std::size_t capacity) {
    const std::size_t unit = capacity >= kHugePage ? kHugePage : kPage;
    return (capacity + unit - 1) / unit * unit;
}
} // namespace

LargeBytes::~LargeBytes() {
    release();
}

LargeBytes::LargeBytes(LargeBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

LargeBytes& LargeBytes::operator=(LargeBytes&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

bool LargeBytes::reserve(std::size_t capacity) {
    if (capacity <= m_capacity) return true;
    if (capacity > (std::size_t{1} << 62)) return false; // no rounding past the address space
    const std::size_t size = rounded_size(capacity);
    // Small pages moved into a huge-page block would stay small (and the rest of their huge page would
    // be filled one small page at a time): the first huge-page block starts empty, the bytes copied in.
    const bool fresh = m_data == nullptr || (m_capacity < kHugePage && size >= kHugePage);
    void* block = fresh ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                        : mremap(m_data, m_capacity, size, MREMAP_MAYMOVE);
    if (block == MAP_FAILED) return false;
    if (size >= kHugePage) madvise(block, size, MADV_HUGEPAGE);
    if (fresh && m_data != nullptr) {
        std::memcpy(block, m_data, m_size);
        munmap(m_data, m_capacity);
    }
    m_data = static_cast<char*>(block);
    m_capacity = size;
    return true;
}

void LargeBytes::append(const char* bytes, std::size_t count) {
    if (count == 0) return;
    std::memcpy(m_data + m_size, bytes, count);
    m_size += count;
}

void LargeBytes::release() {
    if (m_data != nullptr) munmap(m_data, m_capacity);
    m_data = nullptr;
    m_size = m_capacity = 0;
}

} // namespace rova::platform
