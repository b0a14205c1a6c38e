// What `vop run --watch` needs of the system: a wait that ends at a stop signal (SIGINT, SIGTERM,
// SIGHUP), at the end of a child or after a time, and a child that can be stopped and started again.
#pragma once

#include <string>
#include <vector>

namespace rova::platform {

// While it exists, the stop signals and child ends are held back from their default handling and taken
// by wait() instead. One per process at a time.
class SignalWait {
  public:
    SignalWait();
    ~SignalWait();
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;

    // Sleeps until a stop signal or a child's end comes, or the time is over. The stop signal's number
    // (so a caller can exit with 128 + it), or 0.
    int wait(long milliseconds);

  private:
    struct Masks;
    Masks* m_masks;
};

// A program started without a shell, with an empty signal mask and default signal handling.
class WatchedChild {
  public:
    WatchedChild() = default;
    ~WatchedChild();
    WatchedChild(const WatchedChild&) = delete;
    WatchedChild& operator=(const WatchedChild&) = delete;

    // The argument vector includes argument 0. False when it could not start.
    bool start(const std::string& program, const std::vector<std::string>& arguments);
    bool running() const { return m_pid > 0; }
    // Its exit status once it has ended (128 + the signal that ended it), or -1 while it runs.
    int ended();
    // Sends SIGTERM (the engine's normal shutdown), waits up to the grace time, then SIGKILL.
    void stop(SignalWait& waiting, int grace_seconds);

  private:
    long m_pid = -1;
};

} // namespace rova::platform
