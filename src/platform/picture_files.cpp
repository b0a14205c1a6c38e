/*
 * Reads a whole file into memory under a size limit, and writes one through a temporary file
 * renamed over the target. The size is checked before any allocation, so an oversized file costs
 * no memory. Interrupted writes are retried, and any failed step deletes the temporary file.
 */
#include "platform/picture_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/read_only_file.h"

namespace rova::platform {

Result<std::vector<std::uint8_t>> read_picture_file(const std::string& path) {
    Result<ReadOnlyFile> file = ReadOnlyFile::open(path);
    if (file.is_error()) return file.error();
    const std::uint64_t size = file.value().size();
    if (size > kMaxPictureFileBytes) return Error{"picture file too large", 0};
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return Error{"out of memory", 0};
    }
    if (!file.value().read_exactly(0, bytes)) return Error{"read failed", 0};
    return bytes;
}

bool write_picture_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.empty()) return false;
    std::string temporary = path + ".XXXXXX";
    // The six X become a unique name in the target's folder, so the rename stays within one file
    // system.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp creates the file for its owner only; 0644 gives the result the usual permissions.
    bool written = fchmod(fd, 0644) == 0;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) written = false;
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = false;
    if (!written) ::unlink(temporary.c_str());
    return written;
}

} // namespace rova::platform
