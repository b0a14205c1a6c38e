#pragma once
// A rectangle of a picture as scripts give it: any values, negative or beyond the picture. The
// algorithms clip against the pictures themselves; 64 bits so that x + w never overflows.

#include <cstdint>

namespace rova {

struct PictureArea {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t w = 0;
    std::int64_t h = 0;
};

} // namespace rova
