// Ending the run from outside the handler loop: when the run's time is up, or when the process is asked
// to end. Either way the running handler stops, the loop gets the normal shutdown (`unload`,
// `terminate`), and a shutdown handler that still runs (or a box still open) after a grace time is
// stopped for good.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace rova {

class Engine;
namespace platform {
class Platform;
}

class OutsideStop {
  public:
    // `seconds` <= 0: no time limit. Points the engine's interrupt flag at its own.
    OutsideStop(int seconds, Engine& engine, platform::Platform& platform);
    ~OutsideStop();
    OutsideStop(const OutsideStop&) = delete;
    OutsideStop& operator=(const OutsideStop&) = delete;

    // Asks for the end; callable from any thread, also while a handler runs. Later requests change
    // nothing.
    void request();
    bool requested() const { return m_requested; }

    // On the engine's thread: the stopped handler is done; `unload` and `terminate` get their turn. A
    // refused close ends the run all the same: neither a time limit nor a stop request is negotiable.
    void on_requested(Engine& engine);

  private:
    static constexpr std::chrono::seconds kGrace{3};
    void watch(int seconds, Engine& engine, platform::Platform& platform);

    std::atomic<bool> m_interrupt{false};
    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_stop_for_good{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;    // request() was called
    bool m_finished = false; // the run is over
    std::thread m_thread;
};

} // namespace rova
