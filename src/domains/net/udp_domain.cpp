// The `udp` domain: one datagram socket bound to the local port. It sends from that socket, so replies
// come back to it; each datagram that arrives is kept (the oldest first) and raises `udp:datareceived`,
// and `bytesreceived`, `fromip`, `fromport` and `received` speak of the oldest one kept.
#include "domains/domain_handlers.h"
#include "domains/net/net_loop.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// Declared ahead so that kWords can name the handlers before their bodies.
TextResult send(Engine& engine);
TextResult received(Engine& engine);
TextResult bytes_received(Engine& engine);
TextResult from_ip(Engine& engine);
TextResult from_port(Engine& engine);
TextResult status(Engine& engine);
TextResult local_port(Engine& engine);
TextResult remote_port(Engine& engine);
TextResult remote_host(Engine& engine);

// udp_domain matches keyword 2 against this table in order and calls the first handler whose word
// matches.
constexpr EngineWord kWords[] = {
    {"send", send},
    {"received", received},
    {"bytesreceived", bytes_received},
    {"fromip", from_ip},
    {"fromport", from_port},
    {"status", status},
    {"localport", local_port},
    {"remoteport", remote_port},
    {"remotehost", remote_host},
};

// Datagrams kept until the script takes them; more are dropped until it does.
constexpr std::size_t kKeptDatagrams = 256;

// Drains every datagram that is ready when the socket becomes readable. Each kept datagram raises
// one `udp:datareceived`.
void on_readable(Engine& engine) {
    UdpState& udp = engine.net.udp;
    while (auto datagram = udp.endpoint.receive()) {
        // Once 256 are kept, later datagrams are still received so the socket empties, but they
        // are dropped and raise no event.
        if (udp.received.size() >= kKeptDatagrams) continue;
        udp.received.push_back(std::move(*datagram));
        net::raise_global(engine, "udp:datareceived");
    }
}

// (Re)binds the socket to the local port and has the loop watch it.
bool bind_socket(Engine& engine) {
    UdpState& udp = engine.net.udp;
    platform::IoWatch& watch = net::datagram_watch(engine);
    // The old descriptor is unwatched (no events, no callback) before the socket is bound again.
    // If bind fails, nothing is watched.
    if (udp.endpoint.is_open()) watch.watch(udp.endpoint.fd(), 0, {});
    if (!udp.endpoint.bind(udp.local_port)) return false;
    watch.watch(udp.endpoint.fd(), platform::IoWatch::Readable, [&engine](int, int) { on_readable(engine); });
    return true;
}

// The socket is bound on the first send, to the current local port. A send raises `udp:datasend`,
// a bad host raises `udp:invalidhost`, and a failure raises nothing; no text is returned in any
// case.
TextResult send(Engine& engine) {
    UdpState& udp = engine.net.udp;
    if (!udp.endpoint.is_open() && !bind_socket(engine)) return std::nullopt;
    switch (udp.endpoint.send(udp.remote_host, udp.remote_port, engine.argument(1))) {
    case platform::SendOutcome::Sent:
        net::raise_global(engine, "udp:datasend");
        break;
    case platform::SendOutcome::InvalidHost:
        net::raise_global(engine, "udp:invalidhost");
        break;
    case platform::SendOutcome::Failed:
        break;
    }
    return std::nullopt;
}

// Takes the oldest datagram off the queue, so `bytesreceived`, `fromip` and `fromport` then speak
// of the next one. With nothing kept it returns empty text.
TextResult received(Engine& engine) {
    UdpState& udp = engine.net.udp;
    if (udp.received.empty()) return std::string();
    std::string bytes = std::move(udp.received.front().bytes);
    udp.received.pop_front();
    return bytes;
}

TextResult bytes_received(Engine& engine) {
    const UdpState& udp = engine.net.udp;
    return number_text(udp.received.empty() ? 0
                                            : static_cast<std::int32_t>(udp.received.front().bytes.size()));
}

TextResult from_ip(Engine& engine) {
    const UdpState& udp = engine.net.udp;
    return udp.received.empty() ? std::string() : udp.received.front().from_address;
}

TextResult from_port(Engine& engine) {
    const UdpState& udp = engine.net.udp;
    return number_text(udp.received.empty() ? 0 : udp.received.front().from_port);
}

TextResult status(Engine& engine) {
    return engine.net.udp.status;
}

// With no argument it reads the port. With one, it sets the port, rebinds at once and sets the
// status from the result.
TextResult local_port(Engine& engine) {
    UdpState& udp = engine.net.udp;
    if (engine.argument(1).empty()) return number_text(udp.local_port);
    udp.local_port = int_arg(engine, 1, 0);
    udp.status = bind_socket(engine) ? "listening" : "cannot listen";
    return std::nullopt;
}

// Only stored here; it is used by the next send.
TextResult remote_port(Engine& engine) {
    UdpState& udp = engine.net.udp;
    if (engine.argument(1).empty()) return number_text(udp.remote_port);
    udp.remote_port = int_arg(engine, 1, 0);
    return std::nullopt;
}

// Stored as given, with no check here; a bad host shows only when a send reports InvalidHost.
TextResult remote_host(Engine& engine) {
    UdpState& udp = engine.net.udp;
    if (engine.argument(1).empty()) return udp.remote_host;
    udp.remote_host = std::string(engine.argument(1));
    return std::nullopt;
}

} // namespace

TextResult udp_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return unknown_command(engine);
}

} // namespace rova
