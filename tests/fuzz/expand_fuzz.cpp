// Expands any bytes: must never crash, hang or give more than the stated length.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "package/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> stream(data, size);
    auto expanded = rova::codec::expand(stream);
    if (!expanded.is_error()) {
        const std::uint32_t stated = (std::uint32_t{data[1]} << 24) | (std::uint32_t{data[2]} << 16) |
                                     (std::uint32_t{data[3]} << 8) | data[4];
        if (expanded.value().size() != stated) std::abort();
        // What expands cleanly must also come back the same way through the encoder.
        auto again = rova::codec::expand(rova::codec::compress(expanded.value()));
        if (again.is_error() || again.value() != expanded.value()) std::abort();
    }
    return 0;
}
