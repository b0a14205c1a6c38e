// Positioned reads on POSIX: pread, retried when a signal interrupts it.
#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace rova::platform {

// The moved-from object keeps -1, so its destructor closes nothing and the descriptor keeps one
// owner.
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        // The current descriptor is closed before taking over the other one; a self-move changes
        // nothing.
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (m_fd >= 0) ::close(m_fd);
}

Result<ReadOnlyFile> ReadOnlyFile::open(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a pipe must not wait for a writer; it does nothing to a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Error{"cannot open " + path.string()};
    // The descriptor is wrapped before fstat, so the early return below still closes it.
    ReadOnlyFile file(fd);
    struct stat status {};
    // S_ISREG refuses folders, pipes and devices; O_NONBLOCK let a pipe open without a writer so
    // that this check could refuse it.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return Error{path.string() + " is not a file"};
    return file;
}

std::uint64_t ReadOnlyFile::size() const {
    struct stat status {};
    // A closed file or a failed fstat reads as length 0.
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0 || status.st_size < 0) return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

std::int64_t ReadOnlyFile::read_some(std::uint64_t offset, std::span<std::uint8_t> into) const {
    for (;;) {
        const ssize_t got = ::pread(m_fd, into.data(), into.size(), static_cast<off_t>(offset));
        // Only EINTR is retried; any other failure returns -1.
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

bool ReadOnlyFile::read_exactly(std::uint64_t offset, std::span<std::uint8_t> into) const {
    while (!into.empty()) {
        const std::int64_t got = read_some(offset, into);
        // A count of 0 means the file ended before the span was filled.
        if (got <= 0) return false;
        offset += static_cast<std::uint64_t>(got);
        // Short reads move the offset and shrink the span: 10 bytes asked at 100 that get 6
        // continue as 4 bytes at 106.
        into = into.subspan(static_cast<std::size_t>(got));
    }
    return true;
}

} // namespace rova::platform
