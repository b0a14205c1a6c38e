/*
 * Runs an external program as a watched child and takes signals synchronously. SignalWait blocks
 * SIGINT, SIGTERM, SIGHUP and SIGCHLD for its lifetime and collects them with sigtimedwait, so a
 * caller can sleep in short steps and still wake as soon as a child ends. WatchedChild forks and
 * execs the program with default signal handling, ended polls for its exit without blocking, and
 * stop sends SIGTERM, polls in SignalWait steps and then kills. A child still running when its
 * WatchedChild is destroyed is killed and reaped.
 */
#include "platform/watched_child.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace rova::platform {

// The signal set being waited for, and the mask that was in force before construction, which the
// destructor puts back.
struct SignalWait::Masks {
    sigset_t watched;
    sigset_t previous;
};

SignalWait::SignalWait() : m_masks(new Masks) {
    sigemptyset(&m_masks->watched);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&m_masks->watched, signal_number);
    // sigtimedwait needs the signals blocked: a blocked signal stays pending until the wait
    // returns it, instead of running a handler or its default action.
    sigprocmask(SIG_BLOCK, &m_masks->watched, &m_masks->previous);
}

SignalWait::~SignalWait() {
    sigprocmask(SIG_SETMASK, &m_masks->previous, nullptr);
    delete m_masks;
}

int SignalWait::wait(long milliseconds) {
    // For example, 1500 ms gives 1 second and 500,000,000 nanoseconds.
    timespec timeout{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    const int got = sigtimedwait(&m_masks->watched, nullptr, &timeout);
    // SIGCHLD, a timeout and an error all give 0; a child's end only cuts the wait short, and the
    // caller checks ended itself.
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
    // argv is built before the fork so the child does no allocation before execve; its pointers
    // point into copies, which stay alive until execve.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Buffered output is flushed here so it is written once, by the parent, before the program
    // starts writing.
    std::fflush(stdout);
    std::fflush(stderr);
    // The child compares this with getppid: if the parent died before prctl took effect, no death
    // signal would ever come, so the child gives up.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The engine ends with the tool, however the tool ends; it gets ordinary signal handling.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        // Ignored dispositions and the blocked mask, including SignalWait's, carry across execve,
        // so both are reset for the program.
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE})
            signal(signal_number, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(program.c_str(), argv.data(), environ);
        // Reached only when execve fails; _exit skips the atexit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    m_pid = pid;
    return true;
}

int WatchedChild::ended() {
    if (m_pid <= 0) return -1;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, which gives -1 here.
    if (waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG) != m_pid) return -1;
    m_pid = -1;
    // m_pid is cleared, so the status is reported once. For example, exit(3) gives 3 and death by
    // SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void WatchedChild::stop(SignalWait& waiting, int grace_seconds) {
    if (m_pid <= 0) return;
    kill(static_cast<pid_t>(m_pid), SIGTERM);
    // Up to grace_seconds × 10 polls of at most 100 ms each: 3 seconds gives 30 polls, and a grace
    // of 0 goes straight to SIGKILL.
    for (int step = 0; step < grace_seconds * 10; ++step) {
        if (ended() >= 0) return;
        waiting.wait(100);
    }
    kill(static_cast<pid_t>(m_pid), SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught, so this blocking wait returns; it is retried on EINTR so the child
    // is always reaped.
    while (waitpid(static_cast<pid_t>(m_pid), &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

} // namespace rova::platform
