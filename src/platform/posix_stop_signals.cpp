// The stop signals through a signalfd, read by a thread that sleeps in poll(): no handler runs in the
// middle of engine code, and the thread can interrupt a script handler that never ends.
#include "platform/stop_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace rova::platform {

namespace {

sigset_t stop_signal_set() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal_number : stop_signals_in_use())
        sigaddset(&signals, signal_number);
    return signals;
}

} // namespace

std::vector<int> stop_signals_in_use() {
    std::vector<int> numbers;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        // A blocked signal is kept even when ignored, so an ignored one must not be blocked and read.
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        numbers.push_back(signal_number);
    }
    return numbers;
}

void block_stop_signals() {
    const sigset_t signals = stop_signal_set();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

StopSignalWatcher::StopSignalWatcher(std::function<void()> unheard) : m_unheard(std::move(unheard)) {
    const sigset_t signals = stop_signal_set();
    m_signals = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_signals >= 0 && m_wake >= 0) m_thread = std::thread([this] { watch(); });
}

StopSignalWatcher::~StopSignalWatcher() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        while (write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    if (m_signals >= 0) close(m_signals);
    if (m_wake >= 0) close(m_wake);
}

void StopSignalWatcher::set_receiver(std::function<void()> receiver) {
    std::lock_guard lock(m_mutex);
    m_receiver = std::move(receiver);
    if (m_receiver && m_kept) {
        m_kept = false;
        m_receiver();
    }
}

bool StopSignalWatcher::has_receiver() {
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_receiver);
}

void StopSignalWatcher::watch() {
    pollfd entries[2] = {{m_signals, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        if (poll(entries, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (entries[1].revents != 0) return;
        signalfd_siginfo info{};
        while (read(m_signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            std::lock_guard lock(m_mutex);
            if (m_receiver) {
                m_receiver();
            } else {
                m_kept = true;
                if (m_unheard) m_unheard();
            }
        }
    }
}

} // namespace rova::platform
