/*
 * Decides whether a file is a usable RIFF/WAVE file by walking the chunk headers in its first 64
 * KiB. check_wave_file reads that head and the file's full size. check_wave then steps from chunk
 * to chunk until it finds a data chunk, which must follow a usable format chunk and fit inside the
 * file.
 */
#include "platform/wave_check.h"

#include <fstream>

namespace rova::platform {

namespace {

constexpr std::size_t kHeadBytes = 64 * 1024;
// Writers that stream a wave file leave the data size open.
constexpr std::uint32_t kOpenSize = 0xFFFFFFFFu;

// Bytes are read little-endian, from the highest one down: 0x10 0x27 0x00 0x00 gives 10000.
std::uint32_t little32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint16_t little16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// A format chunk needs its 16 fixed bytes, both declared and present in the head. Its format tag,
// channels, sample rate, block align and bits per sample must all be nonzero.
bool format_usable(std::string_view head, std::size_t body, std::uint32_t size) {
    if (size < 16 || body + 16 > head.size()) return false;
    const std::uint16_t format = little16(head, body);
    const std::uint16_t channels = little16(head, body + 2);
    const std::uint32_t rate = little32(head, body + 4);
    const std::uint16_t block_align = little16(head, body + 12);
    const std::uint16_t bits = little16(head, body + 14);
    return format != 0 && channels != 0 && rate != 0 && block_align != 0 && bits != 0;
}

} // namespace

WaveCheck check_wave(std::string_view head, std::uint64_t file_size) {
    if (head.size() < 12 || head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "WAVE")
        return WaveCheck::NotWave;
    bool have_format = false;
    std::uint64_t at = 12;
    while (at + 8 <= head.size()) {
        const std::string_view id = head.substr(static_cast<std::size_t>(at), 4);
        const std::uint32_t size = little32(head, static_cast<std::size_t>(at) + 4);
        const std::uint64_t body = at + 8;
        if (id == "fmt ") {
            if (!format_usable(head, static_cast<std::size_t>(body), size)) return WaveCheck::BrokenHeader;
            have_format = true;
        } else if (id == "data") {
            if (!have_format) return WaveCheck::BrokenHeader;
            // A streamed file's open size is accepted as it is. Otherwise the data must fit: a
            // 44-byte header with 1000 data bytes needs a file of at least 1044 bytes.
            if (size != kOpenSize && body + size > file_size) return WaveCheck::Truncated;
            return WaveCheck::Good;
        }
        // An odd size skips one pad byte: a 17-byte chunk at offset 12 puts the next header at 12
        // + 8 + 18 = 38.
        at = body + size + (size & 1u); // chunks are padded to an even size
        if (at > file_size) return WaveCheck::Truncated;
    }
    // The head ended before a data chunk: either the file did, or its chunks are too long to look at.
    if (at >= file_size || head.size() < kHeadBytes)
        return have_format ? WaveCheck::Truncated : WaveCheck::BrokenHeader;
    return WaveCheck::NotWave;
}

WaveCheck check_wave_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return WaveCheck::NotWave;
    std::string head(kHeadBytes, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    // A short file sets eof while being read, and that flag must be cleared before seeking to the
    // end for the size.
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) return WaveCheck::NotWave;
    return check_wave(head, static_cast<std::uint64_t>(size));
}

} // namespace rova::platform
