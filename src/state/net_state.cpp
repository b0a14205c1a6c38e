// The network state's start and end.
#include "state/net_state.h"

#include <cstdlib>

namespace rova {

NetState::NetState() {
    // Tests shorten the wait for a silent peer; nothing else reads this variable.
    if (const char* limit = std::getenv("ROVAVUDAR_NET_STALL_MS")) {
        const long value = std::strtol(limit, nullptr, 10);
        if (value > 0) stall_limit_ms = value;
    }
}

NetState::~NetState() {
    // Transfers go before the client they run on; the datagram socket before its watch.
    inet.request.reset();
    ftp.transfer.reset();
    ftp.done.reset();
    client.reset();
    if (udp_watch && udp.endpoint.is_open()) udp_watch->watch(udp.endpoint.fd(), 0, {});
    udp.endpoint.close();
}

} // namespace rova
