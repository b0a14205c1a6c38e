// Registration files are named <hex of the name>.<inode>: the hex form keeps any name inside the folder,
// and the inode of a file that still exists cannot belong to another live registration.
#include "platform/instance_counter.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime_folder.h"

namespace rova {

namespace {

constexpr std::string_view kInstancesFolder = "instances";
constexpr char kPendingTemplate[] = "pending-XXXXXX";

std::string name_prefix(std::string_view name) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string prefix;
    prefix.reserve(name.size() * 2 + 1);
    for (unsigned char c : name) {
        prefix += kDigits[c >> 4];
        prefix += kDigits[c & 15];
    }
    prefix += '.';
    return prefix;
}

} // namespace

InstanceRegistration::InstanceRegistration(InstanceRegistration&& other) noexcept
    : m_fd(other.m_fd), m_file(std::move(other.m_file)) {
    other.m_fd = -1;
}

InstanceRegistration& InstanceRegistration::operator=(InstanceRegistration&& other) noexcept {
    if (this != &other) {
        leave();
        m_fd = other.m_fd;
        m_file = std::move(other.m_file);
        other.m_fd = -1;
    }
    return *this;
}

Result<InstanceRegistration> InstanceRegistration::enter(const std::filesystem::path& runtime_folder,
                                                         std::string_view name) {
    if (name.size() > kMaxInstanceNameLength) return Error{"instance name too long"};
    std::filesystem::path folder = runtime_folder / kInstancesFolder;
    ROVA_TRY(make_private_folder(folder));

    // The file is locked under a pending name first and renamed afterwards, so a counter never sees it
    // unlocked and takes it for a dead engine's leftover.
    std::string pending = (folder / kPendingTemplate).string();
    int fd = mkostemp(pending.data(), O_CLOEXEC);
    if (fd < 0) return Error{std::string("cannot register instance: ") + std::strerror(errno)};
    struct stat info {};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &info) != 0) {
        unlink(pending.c_str());
        close(fd);
        return Error{"cannot lock instance file"};
    }
    std::filesystem::path file = folder / (name_prefix(name) + std::to_string(info.st_ino));
    if (rename(pending.c_str(), file.c_str()) != 0) {
        unlink(pending.c_str());
        close(fd);
        return Error{std::string("cannot register instance: ") + std::strerror(errno)};
    }
    InstanceRegistration registration;
    registration.m_fd = fd;
    registration.m_file = std::move(file);
    return registration;
}

void InstanceRegistration::leave() {
    if (m_fd < 0) return;
    unlink(m_file.c_str());
    close(m_fd);
    m_fd = -1;
    m_file.clear();
}

int count_instances(const std::filesystem::path& runtime_folder, std::string_view name) {
    if (name.size() > kMaxInstanceNameLength) return 0;
    std::filesystem::path folder = runtime_folder / kInstancesFolder;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return 0;
    const std::string prefix = name_prefix(name);
    int count = 0;
    while (const dirent* entry = readdir(listing)) {
        std::string_view file_name = entry->d_name;
        if (!file_name.starts_with(prefix)) continue;
        int fd = openat(dirfd(listing), entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) ++count;
        } else {
            // Nobody holds it: its engine is gone.
            unlinkat(dirfd(listing), entry->d_name, 0);
        }
        close(fd);
    }
    closedir(listing);
    return count;
}

} // namespace rova
