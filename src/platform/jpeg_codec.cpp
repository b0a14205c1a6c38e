/*
 * Turns JPEG bytes into a 24-bit surface and a surface into JPEG bytes with libjpeg. Each public
 * function installs an ErrorJump whose fatal errors longjmp back to its setjmp and whose messages
 * are silenced, then runs a helper that makes the library calls. Whether the helper returns or the
 * library jumps, the library object is destroyed and only then is the result judged, so the order
 * is create, setjmp, helper, destroy.
 */
#include "platform/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jpeglib.h>

#include "picture/surface_limits.h"

namespace rova::platform {

namespace {

// The library's errors jump back to the call that set `jump`; the frames in between hold only plain
// data, so nothing with a destructor is skipped.
struct ErrorJump {
    // Must stay the first member: jump_back turns the library's pointer to it back into the whole
    // ErrorJump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jump_back(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// Warnings and message output are dropped, so the library prints nothing.
void stay_quiet(j_common_ptr, int) {}
void print_nothing(j_common_ptr) {}

void use_error_jump(ErrorJump& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    errors.manager.emit_message = stay_quiet;
    errors.manager.output_message = print_nothing;
}

// Reads the header and every row into `result`; false when the picture cannot be made. The
// library's errors leave through the jump.
bool decode_rows(jpeg_decompress_struct& info, std::span<const std::uint8_t> bytes, Surface*& result) {
    // The library reads straight from `bytes`, so they must outlive the decode.
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB)
        return false;
    if (!surface_size_allowed(info.image_width, info.image_height)) return false;
    // Rows come out in the surface's blue, green, red order; grey files are widened to three equal
    // channels.
    info.out_color_space = JCS_EXT_BGR;
    info.dct_method = JDCT_ISLOW;
    // Set before any later library call can jump, so the caller can still free it after an error.
    result = new (std::nothrow) Surface();
    if (result == nullptr || result->data() == nullptr ||
        !result->resize(info.image_width, info.image_height))
        return false;
    jpeg_start_decompress(&info);
    PixelRows rows = result->rows();
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows.row(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool encode_rows(jpeg_compress_struct& info, Surface& surface, int quality, bool grey, unsigned char** out,
                 unsigned long* size) {
    jpeg_mem_dest(&info, out, size);
    PixelRows rows = surface.rows();
    info.image_width = static_cast<JDIMENSION>(rows.width);
    info.image_height = static_cast<JDIMENSION>(rows.height);
    info.input_components = rows.bytes_per_pixel;
    // A 4-byte surface is read as BGRX, and its fourth byte is ignored.
    info.in_color_space = rows.bytes_per_pixel == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    // Must follow jpeg_set_defaults, which resets the colour space.
    if (grey) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rows.row(static_cast<int>(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

Result<std::unique_ptr<Surface>> decode_jpeg(std::span<const std::uint8_t> bytes) {
    // Empty input is refused before the library sees it.
    if (bytes.empty()) return Error{"empty file", 0};
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    use_error_jump(errors);
    info.err = &errors.manager;
    // Volatile so its value is still reliable after a longjmp back to setjmp.
    Surface* volatile made = nullptr;
    Surface* result = nullptr;
    bool decoded = false;
    jpeg_create_decompress(&info);
    if (setjmp(errors.jump) == 0) {
        decoded = decode_rows(info, bytes, result);
        made = result;
    } else {
        // `result` may have been set before the jump: the library stops at the first error.
        made = result;
        decoded = false;
    }
    jpeg_destroy_decompress(&info);
    // Takes ownership in every path, so a surface from a failed decode is freed here.
    std::unique_ptr<Surface> surface(made);
    if (!decoded || !surface) return Error{"damaged or unsupported JPEG", 0};
    return surface;
}

std::vector<std::uint8_t> encode_jpeg(Surface& surface, int quality, bool grey) {
    jpeg_compress_struct info{};
    ErrorJump errors{};
    use_error_jump(errors);
    info.err = &errors.manager;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    volatile bool encoded = false;
    jpeg_create_compress(&info);
    if (setjmp(errors.jump) == 0) encoded = encode_rows(info, surface, quality, grey, &out, &size);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes;
    // `out` comes from the library's malloc and is freed with std::free below, whether or not it
    // was copied.
    if (encoded && out != nullptr) {
        try {
            bytes.assign(out, out + size);
        } catch (const std::bad_alloc&) {
            bytes.clear();
        }
    }
    std::free(out);
    return bytes;
}

} // namespace rova::platform
