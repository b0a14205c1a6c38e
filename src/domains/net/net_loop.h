// What the three network domains share: the client made on first use, waiting for a transfer on the
// engine's loop, and raising their events.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "state/engine.h"

namespace rova::net {

// The client of the transfers, made on first use with the platform's watch (a poll() watch without a
// platform).
platform::NetClient& client(Engine& engine);

// The watch the datagram socket is served by, made on first use like the client's.
platform::IoWatch& datagram_watch(Engine& engine);

enum class WaitEnd {
    Ready,       // `ready` answered true, or the transfer ended
    Stalled,     // no byte came for the stall limit
    Interrupted, // the run is ending
};

// Runs the loop until `ready` answers true, the transfer ends, or no byte came for the stall limit.
WaitEnd wait_for(Engine& engine, platform::Transfer& transfer, const std::function<bool()>& ready);

// Runs the loop until the transfer ends or `limit_ms` passes; true when it ended in time.
bool wait_at_most(Engine& engine, platform::Transfer& transfer, long limit_ms);

// Raises a global event from the loop: it runs at once when no handler runs, else it is queued.
// Side effects: may run a handler.
void raise_global(Engine& engine, std::string_view name);

// False when the text holds a line break or a zero byte: a text that would end a protocol line early.
bool fits_one_line(std::string_view text);

// The bytes as a URL's path: every byte that is no printable ASCII, and the blank, '#', '?' and '%'
// when `keep_query` is false, as %XX.
std::string url_path(std::string_view bytes, bool keep_query);

// A host as the URL names it: an IPv6 address in brackets. Empty when it could smuggle in more than a
// host (a slash, an at sign, blanks or control bytes).
std::string url_host(std::string_view host);

} // namespace rova::net
