// The poll() watch: serves its sockets and timer only while run_until waits.
#include <poll.h>

#include <chrono>
#include <vector>

#include "platform/io_watch.h"

namespace rova::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Keeps one entry per descriptor and a single timer; callbacks run only inside run_until.
class PollIoWatch final : public IoWatch {
  public:
    void watch(int fd, int wanted, SocketCallback callback) override {
        for (auto it = m_sockets.begin(); it != m_sockets.end(); ++it) {
            if (it->fd != fd) continue;
            // A zero mask removes the entry; a nonzero mask replaces both the mask and the
            // callback of the existing entry.
            if (wanted == 0) {
                m_sockets.erase(it);
            } else {
                it->wanted = wanted;
                it->callback = std::move(callback);
            }
            return;
        }
        if (wanted != 0) m_sockets.push_back({fd, wanted, std::move(callback)});
    }

    void set_timer(long ms, std::function<void()> callback) override {
        // A negative delay cancels the timer; a delay of zero makes it due at once.
        m_timer_set = ms >= 0;
        m_timer_due = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
        m_timer = std::move(callback);
    }

    // Checks done() before each wait and returns true as soon as it holds. Returns false when
    // limit_ms passes first; a negative limit counts as zero.
    bool run_until(const std::function<bool()>& done, long limit_ms) override {
        const auto end = Clock::now() + std::chrono::milliseconds(limit_ms < 0 ? 0 : limit_ms);
        while (!done()) {
            const auto now = Clock::now();
            if (now >= end) return false;
            auto until = end;
            // The wait never runs past the timer's due time.
            if (m_timer_set && m_timer_due < until) until = m_timer_due;
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            // The poll list is rebuilt every round, because callbacks may have added or dropped
            // sockets.
            m_polled.clear();
            for (const auto& socket : m_sockets) {
                short events = 0;
                if (socket.wanted & Readable) events |= POLLIN;
                if (socket.wanted & Writable) events |= POLLOUT;
                m_polled.push_back({socket.fd, events, 0});
            }
            // duration_cast truncates, so 2.7 ms left gives 2. The extra millisecond keeps poll
            // from waking just before the due time. A poll error simply starts the next round.
            const int count =
                poll(m_polled.data(), static_cast<nfds_t>(m_polled.size()), static_cast<int>(wait + 1));
            if (count > 0) serve_sockets();
            if (m_timer_set && Clock::now() >= m_timer_due) {
                // The flag is cleared before the call, so a set_timer made inside the callback
                // stays in effect.
                m_timer_set = false;
                auto timer = m_timer; // the callback may set the timer anew
                if (timer) timer();
            }
        }
        return true;
    }

  private:
    struct Socket {
        int fd;
        int wanted;
        SocketCallback callback;
    };

    void serve_sockets() {
        for (const pollfd& polled : m_polled) {
            if (polled.revents == 0) continue;
            int ready = 0;
            // Hang-up and error are reported as Readable, and error also as Writable, so the
            // callback's next read or write meets the failure.
            if (polled.revents & (POLLIN | POLLHUP | POLLERR)) ready |= Readable;
            if (polled.revents & (POLLOUT | POLLERR)) ready |= Writable;
            // The socket may have been dropped by an earlier callback of this round.
            for (const auto& socket : m_sockets) {
                if (socket.fd != polled.fd) continue;
                // The callback is copied because it may call watch(), which can erase the entry or
                // reallocate the vector.
                auto callback = socket.callback;
                callback(polled.fd, ready);
                break;
            }
        }
    }

    std::vector<Socket> m_sockets;
    std::vector<pollfd> m_polled;
    bool m_timer_set = false;
    Clock::time_point m_timer_due{};
    std::function<void()> m_timer;
};

} // namespace

std::unique_ptr<IoWatch> make_poll_io_watch() {
    return std::make_unique<PollIoWatch>();
}

} // namespace rova::platform
