// The settings folder is checked through a descriptor, so the folder checked is the folder the file is
// created in, even when the path is a link.
#include "platform/settings_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace rova {

namespace {

// Closes the descriptor when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

  private:
    int m_fd;
};

Error failure(const std::string& what, const std::filesystem::path& path) {
    return Error{what + " " + path.string() + ": " + std::strerror(errno)};
}

// The folder, made 0700 when missing. A link to a folder is followed when the link is the user's.
Result<int> open_own_folder(const std::filesystem::path& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return failure("cannot create", folder);
    struct stat entry {};
    if (lstat(folder.c_str(), &entry) != 0) return failure("cannot inspect", folder);
    if (S_ISLNK(entry.st_mode) && entry.st_uid != geteuid())
        return Error{folder.string() + " is a link of another user"};
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failure("cannot open the folder", folder);
    Descriptor guard(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0) return failure("cannot inspect", folder);
    if (info.st_uid != geteuid()) return Error{folder.string() + " belongs to another user"};
    if ((info.st_mode & 077) != 0 && fchmod(fd, 0700) != 0) return failure("cannot close", folder);
    return guard.release();
}

} // namespace

Result<std::filesystem::path> prepare_settings_files(const std::filesystem::path& database) {
    if (database.empty()) return Error{"there is no home folder to keep them in"};
    const std::filesystem::path folder = database.parent_path();
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    Descriptor folder_fd(ROVA_TRY(open_own_folder(folder)));

    const std::string name = database.filename().string();
    int fd =
        ::openat(folder_fd.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
        fd = ::openat(folder_fd.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return Error{database.string() + " is a link"};
        return failure("cannot open", database);
    }
    Descriptor file(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0) return failure("cannot inspect", database);
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return Error{database.string() + " is not a file of this user"};
    if ((info.st_mode & 077) != 0 && fchmod(fd, 0600) != 0) return failure("cannot close", database);

    // The same folder by a path without links: it must still be the folder checked above.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(folder, error);
    struct stat checked {
    }, named{};
    if (error || fstat(folder_fd.get(), &checked) != 0 || stat(resolved.c_str(), &named) != 0 ||
        checked.st_dev != named.st_dev || checked.st_ino != named.st_ino)
        return Error{folder.string() + " changed while it was opened"};
    return resolved / name;
}

} // namespace rova
