// fork() and exec() rather than posix_spawn: the parent-death signal must be set in the child.
#include "platform/stop_signals.h"
#include "platform/supervised_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace rova::platform {

namespace {

sigset_t signals_of(const std::vector<int>& numbers) {
    sigset_t signals;
    sigemptyset(&signals);
    for (int number : numbers)
        sigaddset(&signals, number);
    return signals;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void become(const char* program, char* const* argv, pid_t parent, int report) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);      // the parent went before the signal was set
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); // the report pipe is closed by exec too
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(program, argv);
    const int failure = errno;
    while (write(report, &failure, sizeof failure) < 0 && errno == EINTR) {
    }
    _exit(127);
}

} // namespace

Result<ChildEnd> run_supervised(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<int> numbers = stop_signals_in_use();
    const sigset_t stop = signals_of(numbers);
    numbers.push_back(SIGCHLD);
    const sigset_t waited = signals_of(numbers);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &waited, &previous);
    auto restore = [&previous] { pthread_sigmask(SIG_SETMASK, &previous, nullptr); };

    const timespec now{0, 0};
    siginfo_t info{};
    if (const int early = sigtimedwait(&stop, &info, &now); early > 0) {
        restore();
        return ChildEnd{false, 0, early};
    }

    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        restore();
        return Error{"cannot start " + program + ": " + std::strerror(errno)};
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) become(program.c_str(), argv.data(), parent, report[1]);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        restore();
        return Error{"cannot start " + program + ": " + std::strerror(errno)};
    }
    int failure = 0;
    ssize_t got;
    while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    close(report[0]);

    // Stop signals go on to the child; its end (SIGCHLD) ends the wait.
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        const int number = sigwaitinfo(&waited, &info);
        if (number == SIGTERM || number == SIGINT || number == SIGHUP) kill(pid, number);
    }
    restore();
    if (got == static_cast<ssize_t>(sizeof failure))
        return Error{"cannot start " + program + ": " + std::strerror(failure)};
    if (WIFSIGNALED(status)) return ChildEnd{true, 0, WTERMSIG(status)};
    return ChildEnd{true, WIFEXITED(status) ? WEXITSTATUS(status) : 0, 0};
}

} // namespace rova::platform
