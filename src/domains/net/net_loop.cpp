// The client on first use, the waits for transfers, and events from the loop.
#include "domains/net/net_loop.h"

#include <algorithm>

#include "platform/platform.h"
#include "script/events.h"

namespace rova::net {

namespace {
// The loop runs in slices so that an ending run is noticed (its flag is set from another thread).
constexpr long kSliceMs = 200;

// The client and the datagram socket each get their own watch from here: the platform's watch when
// the app has a platform, otherwise one built on poll().
std::unique_ptr<platform::IoWatch> new_watch(Engine& engine) {
    return engine.app.platform != nullptr ? engine.app.platform->create_io_watch()
                                          : platform::make_poll_io_watch();
}

// Checked between loop slices: either an interrupt from the events or the statement's stop flag
// ends a wait early.
bool ending(Engine& engine) {
    return engine.events.interrupted() || engine.statement.stop;
}
} // namespace

// Made on the first call and kept in the engine; every later call returns that same client.
platform::NetClient& client(Engine& engine) {
    if (!engine.net.client) engine.net.client = std::make_unique<platform::NetClient>(new_watch(engine));
    return *engine.net.client;
}

platform::IoWatch& datagram_watch(Engine& engine) {
    if (!engine.net.udp_watch) engine.net.udp_watch = new_watch(engine);
    return *engine.net.udp_watch;
}

// The stall limit counts from the transfer's last activity, so each byte that arrives moves the
// deadline. With a 5000 ms limit, last activity at 1000 and now at 3000, 3000 ms are left and a
// 200 ms slice runs; with no activity by 6000 the wait ends Stalled. `ready` is checked before
// `ending`, so data already there wins over an ending run.
WaitEnd wait_for(Engine& engine, platform::Transfer& transfer, const std::function<bool()>& ready) {
    platform::NetClient& net = client(engine);
    const auto done = [&] { return ready() || transfer.finished() || ending(engine); };
    while (true) {
        if (ready() || transfer.finished()) return WaitEnd::Ready;
        if (ending(engine)) return WaitEnd::Interrupted;
        const long left =
            static_cast<long>(transfer.last_activity_ms() + engine.net.stall_limit_ms - net.now_ms());
        if (left <= 0) return WaitEnd::Stalled;
        net.run_until(done, std::min(left, kSliceMs));
    }
}

// Unlike wait_for, the deadline is fixed when the call starts and activity does not extend it. An
// interrupted wait returns false unless the transfer had already finished.
bool wait_at_most(Engine& engine, platform::Transfer& transfer, long limit_ms) {
    platform::NetClient& net = client(engine);
    const std::int64_t end = net.now_ms() + limit_ms;
    const auto done = [&] { return transfer.finished() || ending(engine); };
    while (!transfer.finished() && !ending(engine)) {
        const long left = static_cast<long>(end - net.now_ms());
        if (left <= 0) break;
        net.run_until(done, std::min(left, kSliceMs));
    }
    return transfer.finished();
}

void raise_global(Engine& engine, std::string_view name) {
    raise_event(engine, name, RunMode::Queued, 0, Scope::Global);
}

// The length 3 keeps the zero byte in the set; a plain literal would end before it.
bool fits_one_line(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// With `keep_query`, '?' is copied and '%' is kept, so escapes already present pass through
// unchanged. "a b" gives "a%20b", and "x?y" without `keep_query` gives "x%3Fy".
std::string url_path(std::string_view bytes, bool keep_query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain =
            byte > 0x20 && byte < 0x7f && byte != '%' && byte != '#' && (keep_query || byte != '?');
        if (plain || (keep_query && byte == '%')) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
    return out;
}

std::string url_host(std::string_view host) {
    if (host.empty()) return {};
    for (char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == '@' || c == '?' || c == '#')
            return {};
    }
    // Any colon without a leading '[' gets brackets: "::1" becomes "[::1]", and "[::1]" is left as
    // it is.
    if (host.find(':') != std::string_view::npos && host.front() != '[') return "[" + std::string(host) + "]";
    return std::string(host);
}

} // namespace rova::net
