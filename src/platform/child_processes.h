// The programs the engine starts: 32 numbered slots for the processes a script follows, and detached
// children (documents handed to the desktop's opener) that nobody follows. Every child is started
// without a shell, inherits no descriptor of the engine but standard input, output and error, and is
// reaped once it has ended, whether or not its slot is freed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rova {

// A program and its argument vector (argument 0 included). A program name without '/' is looked up in
// PATH; a relative path is taken from the engine's current folder, not from `folder`.
struct SpawnRequest {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder; // the child's current folder; empty: the engine's
};

class ChildProcesses {
  public:
    static constexpr int kSlots = 32;
    // What `exit_code` reports while the process runs.
    static constexpr int kStillActive = 259;

    ChildProcesses() = default;
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;
    // Reaps what has ended; children still running are left to run.
    ~ChildProcesses();

    // Starts a process into the slot (0..31). A process the slot still held is not stopped: it is
    // followed as a detached child from then on. False when the slot is out of range or the program
    // cannot be started; the slot is then empty.
    bool start(int slot, const SpawnRequest& request);
    // Starts a process nobody follows: its process id, 0 when it cannot be started.
    int start_detached(const SpawnRequest& request);

    // The slot's exit code, kStillActive while the process runs; nothing for an empty slot. A process
    // killed by a signal reports 128 + the signal number.
    std::optional<int> exit_code(int slot);
    // Waits at most `timeout_ms` for the slot's process to end, then empties the slot: the exit code,
    // kStillActive when it still runs (it goes on as a detached child), nothing for an empty slot.
    std::optional<int> wait_and_release(int slot, int timeout_ms);
    // Empties the slot; a running process goes on as a detached child.
    void release(int slot);

    // Collects every child that has ended; costs one non-blocking wait per running child. The windowed
    // program also calls it when idle.
    void reap_finished();

    // The process id in a slot, 0 when none (for tests and tracing).
    int pid_of(int slot) const;

  private:
    struct Slot {
        int pid = 0;        // 0: no process, or one that has ended
        int exit_code = 0;  // valid when `ended`
        bool ended = false; // a process was here and has ended
        bool used = false;
    };
    static bool valid(int slot) { return slot >= 0 && slot < kSlots; }
    void detach(Slot& slot);
    void reap_slot(Slot& slot);

    Slot m_slots[kSlots];
    std::vector<int> m_detached;
};

// Starts the request; the child's process id, or nothing with errno set when it could not be started.
std::optional<int> spawn_child(const SpawnRequest& request);

} // namespace rova
