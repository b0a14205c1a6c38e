// Sockets and one timer watched by the event loop, for clients that drive their own sockets (the
// network transfers, the datagram endpoint). The windowed program watches through its toolkit's loop,
// so a transfer never blocks the windows; programs and tests without one use the poll() watch.
#pragma once

#include <functional>
#include <memory>

namespace rova::platform {

class IoWatch {
  public:
    enum Ready : int { Readable = 1, Writable = 2 };
    using SocketCallback = std::function<void(int fd, int ready)>;

    virtual ~IoWatch() = default;
    // Watches the socket for what `wanted` names (Readable | Writable); 0 stops watching it. The
    // callback runs from the loop, and may change or stop any watch, its own included.
    virtual void watch(int fd, int wanted, SocketCallback callback) = 0;
    // The one timer: the callback runs once after `ms` milliseconds (0: from the loop at once); a
    // negative time stops it.
    virtual void set_timer(long ms, std::function<void()> callback) = 0;
    // Runs the loop until `done` answers true (asked after each callback) or `limit_ms` passes. True
    // when done. Other work of the loop may run meanwhile.
    virtual bool run_until(const std::function<bool()>& done, long limit_ms) = 0;
};

// A watch on poll(): its sockets and timer are served only inside run_until.
std::unique_ptr<IoWatch> make_poll_io_watch();

} // namespace rova::platform
