// Folder locks with flock(): the lock belongs to the open file, so it goes when the process goes.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace rova::platform {

// The moved-from lock is left with -1, so its destructor closes nothing.
FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_file(std::move(other.m_file)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        // Any lock this object holds is dropped before it takes over the other's descriptor.
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_file = std::move(other.m_file);
    }
    return *this;
}

// Closing the descriptor drops the flock but leaves the lock file in place, so is_abandoned_folder
// can later lock it and report the folder as abandoned.
FolderLock::~FolderLock() {
    if (m_fd >= 0) ::close(m_fd);
}

// The file is created under a unique temporary name, locked, and only then renamed to the fixed
// name. The fixed name therefore never appears unlocked, and a concurrent is_abandoned_folder
// cannot claim a fresh folder. On failure the temporary file is unlinked, and the destructor of
// lock closes the descriptor.
Result<FolderLock> FolderLock::take(const std::filesystem::path& folder) {
    std::string pattern = (folder / (std::string(kFolderLockName) + ".XXXXXX")).string();
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Error{"cannot lock " + folder.string() + ": " + std::strerror(errno)};
    FolderLock lock;
    lock.m_fd = fd;
    lock.m_file = folder / kFolderLockName;
    if (flock(fd, LOCK_EX) != 0 || rename(pattern.c_str(), lock.m_file.c_str()) != 0) {
        const int failure = errno;
        unlink(pattern.c_str());
        return Error{"cannot lock " + folder.string() + ": " + std::strerror(failure)};
    }
    return lock;
}

void FolderLock::keep_folder() {
    if (m_fd < 0) return;
    // Unlinking before closing means is_abandoned_folder later finds no file, so this folder is
    // never reported as abandoned.
    unlink(m_file.c_str());
    ::close(m_fd);
    m_fd = -1;
}

// A folder is abandoned only when all of these hold: the lock file exists, it is a regular file
// owned by this user, it is not a symlink (O_NOFOLLOW), and a non-blocking exclusive flock on it
// succeeds. The probe's lock is released again by close.
bool is_abandoned_folder(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kFolderLockName;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    const bool abandoned = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                           flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return abandoned;
}

int remove_abandoned_folders(const std::filesystem::path& parent, std::string_view name_prefix) {
    int removed = 0;
    std::error_code error;
    // If the parent cannot be read, the iteration is empty and the result is 0.
    for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, name_prefix.size(), name_prefix) != 0) continue;
        struct stat info {};
        // lstat is used, so a symlink to a folder is never followed or removed.
        if (lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
            continue;
        if (!is_abandoned_folder(entry.path())) continue;
        std::error_code ignored;
        // Counts folders, not files: one for each folder where remove_all removed anything.
        if (std::filesystem::remove_all(entry.path(), ignored) > 0) ++removed;
    }
    return removed;
}

} // namespace rova::platform
