// Reading and writing whole picture files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace rova::platform {

// Pictures larger than this are not read (a picture at the surface limit takes about 512 MB).
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{1} << 30;

// The whole regular file; an error when it cannot be opened or read, is no regular file or is larger
// than the limit.
Result<std::vector<std::uint8_t>> read_picture_file(const std::string& path);

// Writes the bytes to a new file beside the target and renames it over the target, so the target is
// either the complete new file or what it was before. False when any write or the close failed. There
// is no flush to the disk: the rename after a complete write is what keeps the old file safe.
bool write_picture_file(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace rova::platform
