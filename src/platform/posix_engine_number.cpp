#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/engine_number.h"
#include "platform/runtime_folder.h"
#include "platform/user_folders.h"

namespace rova::platform {

EngineNumber::~EngineNumber() {
    if (m_fd >= 0) ::close(m_fd);
}

std::uint32_t EngineNumber::number() {
    if (m_number != 0) return m_number;
    std::error_code error;
    const std::filesystem::path runtime = runtime_folder_path(runtime_environment_from_process());
    const std::filesystem::path folder = runtime / "numbers";
    if (std::filesystem::is_directory(runtime, error) && !make_private_folder(folder).is_error()) {
        for (std::uint32_t candidate = 1; candidate < kLimit; ++candidate) {
            const std::string path = (folder / std::to_string(candidate)).string();
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                m_fd = fd;
                m_number = candidate;
                return m_number;
            }
            ::close(fd);
        }
    }
    m_number = static_cast<std::uint32_t>(::getpid()) % (kLimit - 1) + 1;
    return m_number;
}

} // namespace rova::platform
