// Large-page advice through madvise, on the whole large pages inside the block.
#include "platform/memory_advice.h"

#include <cstdint>
#include <sys/mman.h>

namespace rova {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// Smaller blocks gain too little to be worth a system call.
constexpr std::size_t kSmallestAdvised = std::size_t{4} << 20;

} // namespace

void advise_large_pages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (data == nullptr || size < kSmallestAdvised) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + size) & ~(kLargePage - 1);
    if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace rova
