#include "platform/watched_child.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace rova::platform {

struct SignalWait::Masks {
    sigset_t watched;
    sigset_t previous;
};

SignalWait::SignalWait() : m_masks(new Masks) {
    sigemptyset(&m_masks->watched);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&m_masks->watched, signal_number);
    sigprocmask(SIG_BLOCK, &m_masks->watched, &m_masks->previous);
}

SignalWait::~SignalWait() {
    sigprocmask(SIG_SETMASK, &m_masks->previous, nullptr);
    delete m_masks;
}

int SignalWait::wait(long milliseconds) {
    timespec timeout{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    const int got = sigtimedwait(&m_masks->watched, nullptr, &timeout);
    return got == SIGINT || got == SIGTERM || got == SIGHUP ? got : 0;
}

WatchedChild::~WatchedChild() {
    if (m_pid <= 0) return;
    kill(static_cast<pid_t>(m_pid), SIGKILL);
    int status = 0;
    while (waitpid(static_cast<pid_t>(m_pid), &status, 0) < 0 && errno == EINTR) {
    }
}

bool WatchedChild::start(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE})
        sigaddset(&defaults, signal_number);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::fflush(stdout);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    m_pid = started == 0 ? pid : -1;
    return started == 0;
}

int WatchedChild::ended() {
    if (m_pid <= 0) return -1;
    int status = 0;
    if (waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG) != m_pid) return -1;
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void WatchedChild::stop(SignalWait& waiting, int grace_seconds) {
    if (m_pid <= 0) return;
    kill(static_cast<pid_t>(m_pid), SIGTERM);
    for (int step = 0; step < grace_seconds * 10; ++step) {
        if (ended() >= 0) return;
        waiting.wait(100);
    }
    kill(static_cast<pid_t>(m_pid), SIGKILL);
    int status = 0;
    while (waitpid(static_cast<pid_t>(m_pid), &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

} // namespace rova::platform
