// Decodes any bytes as BMP, ICO and JPEG: must never crash, read out of bounds or make a picture
// beyond the surface limit; a BMP that decodes must encode again and decode to the same pixels.
// Seeds: picture_seeds/ (made by tests/fuzz/make_picture_seeds.sh).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "picture/bmp_codec.h"
#include "picture/ico_codec.h"
#include "picture/surface_limits.h"
#include "platform/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto bmp = rova::decode_bmp(bytes);
    if (!bmp.is_error()) {
        rova::Surface& picture = *bmp.value();
        if (!rova::surface_size_allowed(picture.width(), picture.height())) std::abort();
        auto again = rova::decode_bmp(rova::encode_bmp(picture, 24));
        if (again.is_error()) std::abort();
        for (int y = 0; y < picture.height(); ++y)
            if (std::memcmp(picture.rows().row(y), again.value()->rows().row(y), static_cast<std::size_t>(picture.width()) * 3) != 0)
                std::abort();
    }
    auto icon = rova::decode_ico(bytes, 32, 32);
    if (!icon.is_error()) {
        rova::Surface target;
        if (!target.resize(8, 8)) std::abort();
        rova::draw_icon(target.rows(), -3, 2, icon.value());
    }
    auto jpeg = rova::platform::decode_jpeg(bytes);
    if (!jpeg.is_error() && !rova::surface_size_allowed(jpeg.value()->width(), jpeg.value()->height())) std::abort();
    return 0;
}
