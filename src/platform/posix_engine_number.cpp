#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/engine_number.h"

namespace rova::platform {

EngineNumber::~EngineNumber() {
    if (m_fd >= 0) ::close(m_fd);
}

// A number is held by binding a socket to a name in the abstract namespace: no file is left anywhere,
// and the kernel frees the name when the process ends, however it ends.
std::uint32_t EngineNumber::number() {
    if (m_number != 0) return m_number;
    const std::string prefix = "rovavudar-engine-" + std::to_string(::getuid()) + "-";
    for (std::uint32_t candidate = 1; candidate < kLimit; ++candidate) {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = prefix + std::to_string(candidate);
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            m_fd = fd;
            m_number = candidate;
            return m_number;
        }
        ::close(fd);
    }
    m_number = static_cast<std::uint32_t>(::getpid()) % (kLimit - 1) + 1;
    return m_number;
}

} // namespace rova::platform
