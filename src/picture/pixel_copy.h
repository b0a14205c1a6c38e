#pragma once
// One pixel from a source row to a destination row, either of 3 bytes (blue, green, red) or 4 (blue,
// green, red, unused): the byte counts are fixed at compile time so the copy loops stay branch-free.

#include <cstdint>
#include <cstring>

namespace rova {

template <int SourceBytes, int DestinationBytes>
inline void put_pixel(std::uint8_t* to, const std::uint8_t* from) {
    if constexpr (SourceBytes == 4 && DestinationBytes == 4) {
        std::memcpy(to, from, 4);
    } else {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
}

} // namespace rova
