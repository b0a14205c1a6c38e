// One datagram socket, bound to the local port, that sends and receives: replies to what it sent come
// back to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rova::platform {

struct Datagram {
    std::string bytes;
    std::string from_address;
    int from_port = 0;
};

enum class SendOutcome { Sent, InvalidHost, Failed };

class UdpEndpoint {
  public:
    UdpEndpoint() = default;
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    // Closes the socket there was and binds a new one to the port on every address (0: a free port).
    // False when the socket cannot be made or bound; there is no socket then.
    bool bind(int port);
    bool is_open() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The port the socket is bound to; 0 without a socket.
    int bound_port() const;
    // Sends the bytes as one datagram (an empty one too). The host is an address or a name.
    SendOutcome send(std::string_view host, int port, std::string_view bytes);
    // One waiting datagram; none when nothing waits (never blocks).
    std::optional<Datagram> receive();
    void close();

  private:
    int m_fd = -1;
};

} // namespace rova::platform
