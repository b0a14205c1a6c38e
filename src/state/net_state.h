// The network's state: the one internet session of `inet` with its connection, request and data
// buffer, the FTP client of `ftp` and the datagram endpoint of `udp`. The transfers need the client's
// loop, made on first use from the platform's watch.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/large_bytes.h"
#include "platform/net_client.h"
#include "platform/udp_endpoint.h"

namespace rova {

// The bytes `inet.read` gathered since the request began. Grows geometrically (moving its pages, never
// copying the bytes); refuses, and keeps what it has, when the bytes cannot be added (no memory, or past
// the size limit).
class DataBuffer {
  public:
    static constexpr std::size_t kDefaultLimit = 0x7fffffff;
    explicit DataBuffer(std::size_t limit = kDefaultLimit) : m_limit(limit) {}

    // Makes room for `count` more bytes; false (nothing changed) when they cannot be added.
    bool reserve_more(std::size_t count) {
        if (count > m_limit || m_bytes.size() > m_limit - count) return false;
        const std::size_t wanted = m_bytes.size() + count;
        if (wanted <= m_bytes.capacity()) return true;
        return m_bytes.reserve(std::min(m_limit, std::max(wanted, m_bytes.capacity() * 2)));
    }
    // Room made by reserve_more: where the next bytes go, and adding them once written.
    char* end() { return m_bytes.end(); }
    void commit(std::size_t count) { m_bytes.commit(count); }
    void append(std::string_view bytes) { m_bytes.append(bytes.data(), bytes.size()); }

    std::string_view view() const { return m_bytes.view(); }
    std::size_t size() const { return m_bytes.size(); }
    std::size_t capacity() const { return m_bytes.capacity(); }
    void clear() { m_bytes.release(); }
    void set_limit(std::size_t limit) { m_limit = limit; }

  private:
    platform::LargeBytes m_bytes;
    std::size_t m_limit;
};

struct InetConnection {
    std::string scheme; // http, https or ftp
    std::string host;
    int port = 80;
    std::optional<std::string> user; // none: no login
    std::string password;
};

struct InetState {
    bool session = false; // `inet.open` made the session
    bool offline = false; // the engine-wide offline switch
    std::optional<InetConnection> connection;
    std::unique_ptr<platform::Transfer> request;
    std::optional<DataBuffer> data; // absent until a request makes it
    std::string agent;              // the agent name `open` was given
};

struct FtpOperation {
    enum class Kind { Connect, ChangeDir, Upload };
    Kind kind = Kind::Connect;
    std::string local;             // Upload: the local file
    std::string remote;            // ChangeDir: the folder; Upload: the remote file
    std::int64_t resume_from = -1; // Upload: where a resumed upload starts
};

struct FtpState {
    std::string host;
    std::optional<std::string> user;
    std::string password;
    int port = 21;
    std::string folder; // the folder `changedir` reached, without slashes at its ends
    int mode = 1;       // the transfer mode: ascii (1), image (2) or byte (3)
    std::string status; // the last finished operation
    std::int64_t bytes_sent = 0;
    std::unique_ptr<platform::Transfer> transfer; // the operation under way
    std::unique_ptr<platform::Transfer> done;     // the last finished one, kept until the next ends
    std::deque<FtpOperation> queue;               // operations waiting for the one under way
};

struct UdpState {
    platform::UdpEndpoint endpoint;
    int local_port = 0;
    int remote_port = 0;
    std::string remote_host;
    std::string status;
    std::deque<platform::Datagram> received; // oldest first; the first one is the current one
    bool watching = false;
};

struct NetState {
    NetState();
    ~NetState();
    // The transfers' client, made on first use with the watch the platform gives.
    std::unique_ptr<platform::NetClient> client;
    // Milliseconds without a byte after which a request or read gives up, and a request's connect limit.
    long stall_limit_ms = 30000;
    InetState inet;
    FtpState ftp;
    UdpState udp;
    std::unique_ptr<platform::IoWatch> udp_watch;
};

} // namespace rova
