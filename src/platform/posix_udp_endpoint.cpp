// The datagram socket on BSD sockets: IPv6 with IPv4 mapped, so one socket talks to both.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/udp_endpoint.h"

namespace rova::platform {

namespace {
constexpr std::size_t kLargestDatagram = 65536;
}

// The destructor goes through close, so a socket still open is released when the endpoint is
// destroyed.
UdpEndpoint::~UdpEndpoint() {
    close();
}

// m_fd is set to -1 after closing, so calling close again, or the destructor after close, does
// nothing.
void UdpEndpoint::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool UdpEndpoint::bind(int port) {
    // Any earlier socket is closed first, so a failed bind leaves the endpoint closed rather than
    // on its old port.
    close();
    // Port 0 passes this check and lets the system choose a free port, which bound_port then
    // reports.
    if (port < 0 || port > 65535) return false;
    // Nonblocking makes receive return at once with nothing when no datagram is queued;
    // close-on-exec keeps the socket out of programs this process starts.
    const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int off = 0;
    // Clearing IPV6_V6ONLY lets this IPv6 socket also carry IPv4 traffic, which appears as
    // IPv4-mapped addresses.
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

int UdpEndpoint::bound_port() const {
    // The result is 0 for a closed endpoint or a failed getsockname; after bind(0) it gives the
    // port the system picked.
    if (m_fd < 0) return 0;
    sockaddr_in6 address{};
    socklen_t length = sizeof address;
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin6_port);
}

SendOutcome UdpEndpoint::send(std::string_view host, int port, std::string_view bytes) {
    // A closed endpoint and an out-of-range port are reported as InvalidHost as well, before any
    // name lookup.
    if (m_fd < 0 || port <= 0 || port > 65535 || host.empty()) return SendOutcome::InvalidHost;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // AI_V4MAPPED only takes effect when the family asked for is AF_INET6, so with AF_UNSPEC IPv4
    // results arrive as AF_INET and are mapped by hand below.
    hints.ai_flags = AI_V4MAPPED | AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const std::string name(host);
    // c_str would cut a name at an embedded zero byte and look up a different host, so such names
    // are refused.
    if (name.find('\0') != std::string::npos ||
        getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr)
        return SendOutcome::InvalidHost;
    sockaddr_in6 target{};
    bool usable = true;
    // Only the first lookup result is used.
    if (found->ai_family == AF_INET6) {
        std::memcpy(&target, found->ai_addr, sizeof target);
    } else if (found->ai_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        target.sin6_family = AF_INET6;
        target.sin6_port = v4->sin_port;
        target.sin6_addr.s6_addr[10] = 0xff;
        target.sin6_addr.s6_addr[11] = 0xff;
        std::memcpy(&target.sin6_addr.s6_addr[12], &v4->sin_addr, 4);
    } else {
        usable = false;
    }
    // target holds its own copy of the address, so the lookup list can be freed before sending.
    freeaddrinfo(found);
    if (!usable) return SendOutcome::InvalidHost;
    const ssize_t sent =
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
    // A short send or an error counts as Failed; on this nonblocking socket a full send buffer
    // also gives -1.
    return sent == static_cast<ssize_t>(bytes.size()) ? SendOutcome::Sent : SendOutcome::Failed;
}

std::optional<Datagram> UdpEndpoint::receive() {
    if (m_fd < 0) return std::nullopt;
    Datagram datagram;
    // The buffer starts at the largest size a datagram can have, so recvfrom never cuts one short,
    // and is shrunk to the received length afterwards.
    datagram.bytes.resize(kLargestDatagram);
    sockaddr_in6 from{};
    socklen_t length = sizeof from;
    const ssize_t got = recvfrom(m_fd, datagram.bytes.data(), datagram.bytes.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    // An empty queue and a real error both give nullopt.
    if (got < 0) return std::nullopt;
    datagram.bytes.resize(static_cast<std::size_t>(got));
    char text[INET6_ADDRSTRLEN] = {};
    const auto& a = from.sin6_addr.s6_addr;
    const bool mapped = IN6_IS_ADDR_V4MAPPED(&from.sin6_addr);
    if (mapped)
        inet_ntop(AF_INET, &a[12], text, sizeof text);
    else
        inet_ntop(AF_INET6, &from.sin6_addr, text, sizeof text);
    datagram.from_address = text;
    datagram.from_port = ntohs(from.sin6_port);
    return datagram;
}

} // namespace rova::platform
