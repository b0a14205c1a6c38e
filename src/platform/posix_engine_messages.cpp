#include "platform/engine_messages.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace rova::platform {

namespace {

// On the wire: a kind word, then the message's number and parameters, little or big endian as the
// machine is (both ends are on it).
constexpr std::uint32_t kPosted = 0x524F5631;      // "ROV1"
constexpr std::uint32_t kWantsAnswer = 0x524F5632; // "ROV2": the sender waits for kHandled
constexpr std::uint32_t kHandled = 0x524F5633;

struct Datagram {
    std::uint32_t kind = 0;
    std::uint32_t number = 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

bool address_of(const std::filesystem::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.data(), text.size());
    return true;
}

int datagram_socket() {
    return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// True when something answers on the socket file; a file nobody listens on belongs to a dead engine.
bool someone_listens(const sockaddr_un& address) {
    const int probe = datagram_socket();
    if (probe < 0) return true; // cannot tell: leave the file alone
    const bool listening = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::close(probe);
    return listening || (error != ECONNREFUSED && error != ENOENT);
}

long remaining_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : left.count();
}

// Waits for `events` on the descriptor until the deadline; false when the time ran out.
bool wait_for(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(remaining_ms(deadline)));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

} // namespace

std::filesystem::path message_socket_path(const std::filesystem::path& folder, std::uint64_t handle) {
    return folder / ("msg-" + std::to_string(handle));
}

Result<std::unique_ptr<MessageInbox>> MessageInbox::bind(const std::filesystem::path& folder,
                                                         std::uint64_t handle) {
    const std::filesystem::path path = message_socket_path(folder, handle);
    sockaddr_un address;
    if (!address_of(path, address)) return Error{"the message socket's path is too long: " + path.string()};
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) return Error{"not a socket: " + path.string()};
        if (someone_listens(address))
            return Error{"another engine holds the handle " + std::to_string(handle)};
        ::unlink(path.c_str());
    }
    const int fd = datagram_socket();
    if (fd < 0) return Error{std::string("socket: ") + std::strerror(errno)};
    // Born 0600: nobody else may post to the engine even for a moment (the folder is 0700 as well).
    const mode_t old_mask = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::umask(old_mask);
    if (bound != 0) {
        ::close(fd);
        return Error{"bind " + path.string() + ": " + std::strerror(error)};
    }
    return std::unique_ptr<MessageInbox>(new MessageInbox(fd, path, handle));
}

MessageInbox::~MessageInbox() {
    ::close(m_fd);
    ::unlink(m_path.c_str());
}

void MessageInbox::drain(const std::function<bool(const EngineMessage&)>& handle_message) {
    for (;;) {
        Datagram datagram;
        sockaddr_un from;
        socklen_t from_size = sizeof from;
        const ssize_t got = ::recvfrom(m_fd, &datagram, sizeof datagram, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &from_size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return; // empty (EAGAIN) or broken: the notifier calls again when there is more
        }
        if (got != static_cast<ssize_t>(sizeof datagram)) continue; // not ours: ignored
        if (datagram.kind != kPosted && datagram.kind != kWantsAnswer) continue;
        const bool go_on = handle_message(EngineMessage{datagram.number, datagram.first, datagram.second});
        if (datagram.kind == kWantsAnswer && from_size > sizeof(sa_family_t)) {
            const Datagram answer{kHandled, datagram.number, 0, 0};
            // The sender waits for it on its own socket; when that is full or gone it times out itself.
            ::sendto(m_fd, &answer, sizeof answer, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&from),
                     from_size);
        }
        if (!go_on) return;
    }
}

MessageOutbox::~MessageOutbox() {
    disconnect();
}

void MessageOutbox::disconnect() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_target = 0;
}

bool MessageOutbox::connect_to(const std::filesystem::path& folder, std::uint64_t handle) {
    if (m_fd >= 0 && m_target == handle && m_folder == folder) return true;
    disconnect();
    sockaddr_un address;
    if (!address_of(message_socket_path(folder, handle), address)) return false;
    const int fd = datagram_socket();
    if (fd < 0) return false;
    // An address of its own (Linux picks an abstract name), so the receiver can answer a send.
    sockaddr_un own;
    std::memset(&own, 0, sizeof own);
    own.sun_family = AF_UNIX;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof(sa_family_t)) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_target = handle;
    m_folder = folder;
    return true;
}

bool MessageOutbox::reaches(const std::filesystem::path& folder, std::uint64_t handle) {
    return connect_to(folder, handle);
}

Delivery MessageOutbox::deliver(const std::filesystem::path& folder, std::uint64_t handle,
                                const EngineMessage& message, bool answer, int wait_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    const Datagram datagram{answer ? kWantsAnswer : kPosted, message.number, message.first, message.second};
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connect_to(folder, handle)) return Delivery::NoEngine;
        for (;;) {
            if (::send(m_fd, &datagram, sizeof datagram, MSG_DONTWAIT) ==
                static_cast<ssize_t>(sizeof datagram))
                break;
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // The receiver's queue is full: wait until it takes some, within the time given.
                if (!wait_for(m_fd, POLLOUT, deadline)) return Delivery::TimedOut;
                continue;
            }
            // The engine we were connected to is gone (a new one may hold the handle now): once more.
            disconnect();
            break;
        }
        if (m_fd < 0) continue;
        if (!answer) return Delivery::Delivered;
        for (;;) {
            if (!wait_for(m_fd, POLLIN, deadline)) return Delivery::TimedOut;
            Datagram reply;
            const ssize_t got = ::recv(m_fd, &reply, sizeof reply, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (got < 0) return Delivery::NoEngine;
            if (got == static_cast<ssize_t>(sizeof reply) && reply.kind == kHandled)
                return Delivery::Delivered;
        }
    }
    return Delivery::NoEngine;
}

Delivery MessageOutbox::post(const std::filesystem::path& folder, std::uint64_t handle,
                             const EngineMessage& message, int wait_ms) {
    return deliver(folder, handle, message, false, wait_ms);
}

Delivery MessageOutbox::send(const std::filesystem::path& folder, std::uint64_t handle,
                             const EngineMessage& message, int wait_ms) {
    return deliver(folder, handle, message, true, wait_ms);
}

} // namespace rova::platform
