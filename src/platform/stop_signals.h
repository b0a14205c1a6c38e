// SIGTERM, SIGINT and SIGHUP as requests to end: blocked in every thread from the start of main() (new
// threads inherit the mask), then read on a thread of their own, so that the program ends on its own
// terms. Children started by the platform get default signal handling and an empty mask back.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rova::platform {

// The stop signals this process answers: SIGTERM, SIGINT and SIGHUP, except one it was started with
// ignored (nohup ignores SIGHUP, a shell's background job SIGINT): that one stays ignored.
std::vector<int> stop_signals_in_use();

// Blocks those signals in the calling thread. Call it first in main(), before any thread starts.
void block_stop_signals();

// Reads the blocked stop signals on a thread of its own. While a receiver is set, each signal reaches it
// on that thread. A signal that comes while none is set is kept for the next receiver, and `unheard`
// runs for it (on that thread): a program that has nobody to tell can still end what it waits for.
class StopSignalWatcher {
  public:
    explicit StopSignalWatcher(std::function<void()> unheard);
    ~StopSignalWatcher();
    StopSignalWatcher(const StopSignalWatcher&) = delete;
    StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

    // Sets the receiver (none: removes it). When it returns, no call of the old receiver is under way;
    // a signal kept while there was none reaches the new receiver at once.
    void set_receiver(std::function<void()> receiver);
    bool has_receiver();

  private:
    void watch();

    int m_signals = -1; // signalfd of the three signals
    int m_wake = -1;    // eventfd that ends the thread
    std::mutex m_mutex; // held while a receiver runs
    std::function<void()> m_receiver;
    std::function<void()> m_unheard;
    bool m_kept = false; // a signal came while there was no receiver
    std::thread m_thread;
};

} // namespace rova::platform
