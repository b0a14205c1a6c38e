// A look at a wave file's header before a player gets it: the media back end plays a damaged or cut
// wave file as far as it can, or not at all, without saying why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rova::platform {

enum class WaveCheck {
    NotWave, // not a RIFF/WAVE file: the back end decides
    Good,
    BrokenHeader, // no usable format chunk, or the data comes before it
    Truncated,    // the data chunk (or a chunk before it) runs past the end of the file
};

// `head` is the file's first bytes (at least up to the data chunk's header), `file_size` its full size.
WaveCheck check_wave(std::string_view head, std::uint64_t file_size);

// Reads the head of the file; a file that cannot be read is NotWave (the back end reports it).
WaveCheck check_wave_file(const std::string& path);

} // namespace rova::platform
