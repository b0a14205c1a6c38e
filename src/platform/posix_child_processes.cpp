// Children through posix_spawn: no shell, every descriptor above 2 closed in the child, default signal
// handling and an empty signal mask, and a non-blocking reap of every child that has ended.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "platform/child_processes.h"

extern char** environ;

namespace rova {

namespace {

int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

// The child's status when it has ended; nothing while it runs.
std::optional<int> try_reap(int pid) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return exit_code_of(status);
    if (done < 0 && errno == ECHILD) return 0; // reaped elsewhere: it has ended, its code is lost
    return std::nullopt;
}

// Waits for the child's end at most timeout_ms: through a process descriptor, or in short steps on
// kernels without one.
bool wait_for_end(int pid, int timeout_ms) {
    int pidfd =
        static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); // the C library declares no C linkage for it
    if (pidfd >= 0) {
        pollfd entry{pidfd, POLLIN, 0};
        int ready;
        do {
            ready = poll(&entry, 1, timeout_ms);
        } while (ready < 0 && errno == EINTR); // FIXME: an interrupted wait restarts the full time-out
        close(pidfd);
        return ready > 0;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
        if (info.si_pid == pid) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        timespec step{0, 10'000'000};
        nanosleep(&step, nullptr);
    }
}

class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

std::optional<int> spawn_child(const SpawnRequest& request) {
    if (request.program.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    SpawnSetup setup;
    // Descriptors the engine opened without close-on-exec (or that a library opened) stay behind.
    if (posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3) != 0) return std::nullopt;
    if (!request.folder.empty() &&
        posix_spawn_file_actions_addchdir_np(&setup.actions, request.folder.c_str()) != 0)
        return std::nullopt;
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.attributes, &signals);
    for (int signal_number : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&signals, signal_number);
    posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // A relative path names a file in the engine's folder, also when the child starts elsewhere.
    std::string program = request.program;
    bool has_path = program.find('/') != std::string::npos;
    if (has_path && program.front() != '/') {
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(program, error);
        if (!error) program = absolute.string();
    }

    std::vector<char*> argv;
    argv.reserve(request.arguments.size() + 2);
    if (request.arguments.empty()) argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int failure =
        has_path
            ? posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ)
            : posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (failure != 0) {
        errno = failure;
        return std::nullopt;
    }
    return static_cast<int>(pid);
}

ChildProcesses::~ChildProcesses() {
    reap_finished();
}

bool ChildProcesses::start(int slot, const SpawnRequest& request) {
    reap_finished();
    if (!valid(slot)) {
        errno = EINVAL;
        return false;
    }
    Slot& entry = m_slots[slot];
    detach(entry);
    std::optional<int> pid = spawn_child(request);
    if (!pid) return false;
    entry.pid = *pid;
    entry.used = true;
    return true;
}

int ChildProcesses::start_detached(const SpawnRequest& request) {
    reap_finished();
    std::optional<int> pid = spawn_child(request);
    if (!pid) return 0;
    m_detached.push_back(*pid);
    return *pid;
}

std::optional<int> ChildProcesses::exit_code(int slot) {
    reap_finished();
    if (!valid(slot) || !m_slots[slot].used) return std::nullopt;
    const Slot& entry = m_slots[slot];
    return entry.ended ? entry.exit_code : kStillActive;
}

std::optional<int> ChildProcesses::wait_and_release(int slot, int timeout_ms) {
    if (!valid(slot) || !m_slots[slot].used) return std::nullopt;
    Slot& entry = m_slots[slot];
    if (!entry.ended && wait_for_end(entry.pid, timeout_ms)) reap_slot(entry);
    std::optional<int> code = entry.ended ? entry.exit_code : kStillActive;
    release(slot);
    return code;
}

void ChildProcesses::release(int slot) {
    if (!valid(slot)) return;
    detach(m_slots[slot]);
    reap_finished();
}

void ChildProcesses::reap_finished() {
    for (Slot& entry : m_slots)
        reap_slot(entry);
    std::erase_if(m_detached, [](int pid) { return try_reap(pid).has_value(); });
}

int ChildProcesses::pid_of(int slot) const {
    return valid(slot) ? m_slots[slot].pid : 0;
}

void ChildProcesses::detach(Slot& slot) {
    reap_slot(slot);
    if (slot.used && !slot.ended) m_detached.push_back(slot.pid);
    slot = Slot{};
}

void ChildProcesses::reap_slot(Slot& slot) {
    if (!slot.used || slot.ended) return;
    if (std::optional<int> code = try_reap(slot.pid)) {
        slot.exit_code = *code;
        slot.ended = true;
        slot.pid = 0;
    }
}

} // namespace rova
