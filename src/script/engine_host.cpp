/*
 * Gives PlainHost its monotonic millisecond clock, and prints the fatal box text as one flushed
 * line on standard output.
 */
#include "script/engine_host.h"

#include <chrono>
#include <cstdio>

namespace rova {

std::uint32_t PlainHost::tick_ms() {
    auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    // Narrowing the count to 32 bits keeps it modulo 2^32, the wrap that tick_ms promises.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}

void PlainHost::fatal_message_box(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace rova
