// A regular file opened for reading at any offset. Positioned reads share no file position, so several
// threads may read one open file at once (the package reader's two extraction threads do).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.h"

namespace rova::platform {

class ReadOnlyFile {
  public:
    ReadOnlyFile() = default;
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    // Opens a regular file; anything else (a pipe, a device, a folder) is refused without blocking.
    static Result<ReadOnlyFile> open(const std::filesystem::path& path);

    // The file's length now.
    std::uint64_t size() const;
    // Reads up to into.size() bytes at `offset`: the count read, 0 at the end of the file, -1 on an error.
    std::int64_t read_some(std::uint64_t offset, std::span<std::uint8_t> into) const;
    // Reads exactly into.size() bytes at `offset`; false when the file ends first or a read fails.
    bool read_exactly(std::uint64_t offset, std::span<std::uint8_t> into) const;

  private:
    explicit ReadOnlyFile(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace rova::platform
