// `vop run --watch`: runs the object, and when a file it is built from changes, ends the running
// engine, rebuilds the package and starts it again. The folder is compared every half second by the
// files' times and sizes; in between, the tool sleeps in sigtimedwait, so the end of the engine and
// Ctrl-C wake it at once.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <system_error>

#include "app/vop_commands.h"
#include "app/vop_run.h"

extern char** environ;

namespace rova::vop {

namespace {

namespace fs = std::filesystem;

constexpr long kPollMilliseconds = 500;
constexpr int kStopGraceSeconds = 5;

struct FileStamp {
    fs::file_time_type written;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};
using Snapshot = std::map<std::string, FileStamp>;

// The files the package is built from: every file of an object folder, or the one source file.
Snapshot snapshot(const RunRequest& request) {
    Snapshot files;
    std::error_code error;
    auto stamp = [&files, &error](const fs::path& path) {
        FileStamp entry{fs::last_write_time(path, error), fs::file_size(path, error)};
        if (!error) files.emplace(path.string(), entry);
    };
    if (request.kind == TargetKind::Source) {
        stamp(request.target);
        return files;
    }
    for (const auto& entry : fs::directory_iterator(request.target, error))
        if (entry.is_regular_file(error)) stamp(entry.path());
    return files;
}

// The signals the tool takes through sigtimedwait instead of handlers.
sigset_t watched_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&set, signal_number);
    return set;
}

// Sleeps until a watched signal comes or the time is over; the signal, or 0.
int wait_for_signal(const sigset_t& set, long milliseconds) {
    timespec timeout{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    const int got = sigtimedwait(&set, nullptr, &timeout);
    return got < 0 ? 0 : got;
}

class WatchedEngine {
  public:
    explicit WatchedEngine(const sigset_t& blocked) : m_blocked(blocked) {}
    ~WatchedEngine() { stop(); }

    bool start(const std::vector<std::string>& words) {
        const std::string program = engine_program().string();
        std::vector<std::string> arguments{program};
        arguments.insert(arguments.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The engine gets the signal mask and handling of an ordinary child, not the tool's.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &m_blocked);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::fflush(stdout);
        const int started = posix_spawn(&m_pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        if (started != 0) {
            m_pid = -1;
            fail("run: cannot start '" + program + "'");
            return false;
        }
        return true;
    }

    bool running() const { return m_pid > 0; }

    // The exit status once the engine has ended by itself, or -1 while it runs.
    int ended() {
        if (m_pid <= 0) return -1;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Asks the engine to end (its normal shutdown), and ends it for good when it does not.
    void stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        for (int waited = 0; waited < kStopGraceSeconds * 1000 / 100; ++waited) {
            if (ended() >= 0) return;
            wait_for_signal(m_blocked, 100);
        }
        kill(m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

  private:
    sigset_t m_blocked;
    pid_t m_pid = -1;
};

} // namespace

int watch_and_run(const RunRequest& request, const fs::path& temporary) {
    const sigset_t blocked = watched_signals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    const std::string watched = request.target.string();
    std::fprintf(stderr, "vop: watching %s (Ctrl-C ends)\n", watched.c_str());

    int ending_signal = 0;
    {
        WatchedEngine engine(blocked);
        Snapshot seen = snapshot(request);
        auto build_and_start = [&] {
            if (const auto package = build_run_package(request, temporary))
                engine.start(engine_words(request, *package));
            else
                std::fprintf(stderr, "vop: waiting for a change to %s\n", watched.c_str());
        };
        build_and_start();
        while (ending_signal == 0) {
            const int got = wait_for_signal(blocked, kPollMilliseconds);
            if (got == SIGINT || got == SIGTERM || got == SIGHUP) {
                ending_signal = got;
                break;
            }
            if (const int status = engine.ended(); status >= 0)
                std::fprintf(stderr, "vop: the object ended (status %d); waiting for a change to %s\n", status,
                             watched.c_str());
            Snapshot now = snapshot(request);
            if (now == seen) continue;
            // Editors write a file in steps: start from what stays still for one more interval.
            wait_for_signal(blocked, kPollMilliseconds);
            seen = snapshot(request);
            std::fprintf(stderr, "vop: %s changed: restarting\n", watched.c_str());
            engine.stop();
            build_and_start();
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return 128 + ending_signal;
}

} // namespace rova::vop
