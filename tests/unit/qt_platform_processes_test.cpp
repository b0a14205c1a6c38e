// Programs the Qt platform starts (`app.execute`, the restart after a failed start): each is started like
// every other child of the engine, and the platform reaps its own children only, so the exit codes the
// `system.process` slots follow are never taken from them.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/child_processes.h"
#include "platform/qt_platform.h"
#include "system_test_support.h"

namespace rova::platform {
namespace {

class QtPlatformProcesses : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_platform = make_qt_platform(m_argc, m_argv, true);
        ASSERT_FALSE(m_folder.path().empty());
    }

    // Waits for the child to end without collecting it, as a process that has ended but is not reaped.
    static void wait_until_ended(int pid) {
        siginfo_t info{};
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    }

    std::unique_ptr<Platform> m_platform;
    test::TemporaryFolder m_folder;

  private:
    int m_argc = 1;
    char m_name[16] = "processes_test";
    char* m_argv[2] = {m_name, nullptr};
};

TEST_F(QtPlatformProcesses, StartingAProgramLeavesTheExitCodeOfAFollowedChild) {
    ChildProcesses followed;
    ASSERT_TRUE(followed.start(0, {"/bin/sh", {"/bin/sh", "-c", "exit 3"}, {}}));
    wait_until_ended(followed.pid_of(0));

    const long pid = m_platform->start_process("/bin/true", {});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(static_cast<pid_t>(pid), &status, 0), pid);
    m_platform->process_events();

    EXPECT_EQ(followed.exit_code(0), 3);
}

TEST_F(QtPlatformProcesses, AProgramGetsNoDescriptorOfTheEngineAndNoBlockedSignal) {
    // The engine blocks its stop signals and holds descriptors without close-on-exec (a library's).
    const int open_fd = fcntl(open("/dev/null", O_RDONLY), F_DUPFD, 50);
    ASSERT_GE(open_fd, 50);
    sigset_t stop_signals, previous;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGHUP);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &stop_signals, &previous), 0);

    const std::string report = (m_folder.path() / "report").string();
    const std::string script = "if [ -e /proc/self/fd/" + std::to_string(open_fd) +
                               " ]; then echo open; else echo closed; fi > '" + report +
                               "'; grep SigBlk /proc/self/status >> '" + report + "'";
    const long pid = m_platform->start_process("/bin/sh", {"-c", script});
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(open_fd);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(static_cast<pid_t>(pid), &status, 0), pid);

    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "closed\nSigBlk:\t0000000000000000\n");
}

} // namespace
} // namespace rova::platform
