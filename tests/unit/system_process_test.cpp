// Child processes of the system domain: slots, exit codes, waiting, no descriptor of the engine in a
// child, and no child left behind as a zombie.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "script_fixture.h"
#include "system_test_support.h"

namespace rova {
namespace {

using Text = std::optional<std::string>;

// An unreadable or missing file yields an empty string, which lets the /proc scan skip entries
// that are not processes or have vanished.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Blocks until the child has ended, without collecting it: the engine must do that.
void wait_until_ended(pid_t pid) {
    // WNOWAIT leaves the ended child waitable, so a later reap by the engine still has something
    // to collect. The loop retries only on EINTR and stops on any other failure.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

// Children of this process that have ended and were never collected.
std::vector<pid_t> zombie_children() {
    std::vector<pid_t> zombies;
    const std::string parent = std::to_string(getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string status = read_file(entry.path() / "status");
        // The newlines around the PPid line stop a parent id of 12 from matching a line for 123.
        if (status.find("\nPPid:\t" + parent + "\n") == std::string::npos) continue;
        if (status.find("\nState:\tZ") != std::string::npos)
            zombies.push_back(std::stoi(entry.path().filename()));
    }
    return zombies;
}

class SystemProcess : public ::testing::Test {
  protected:
    test::ScriptFixture fixture;
    test::TemporaryFolder folder;
    ChildProcesses& processes() { return fixture.engine.system_command.processes; }
};

// The create arguments are slot, program, command line, folder and wait. With wait set to 1 the
// call returns the child's exit code. With an empty program the command line supplies it, and
// "exit 7" gives 7.
TEST_F(SystemProcess, CreateAndWaitGivesTheExitCode) {
    fixture.set("t", "sh -c \"exit 7\"");
    EXPECT_EQ(fixture.result_of("system.process.create(0,,&t,,1)"), Text("7"));
    EXPECT_EQ(fixture.result_of("system.process.create(3,/bin/sh,&t,,1)"), Text("7"));
    fixture.set("t", "/bin/sh");
    EXPECT_EQ(fixture.result_of("system.process.create(4,&t,,,1)"), Text("0")); // no input: the shell ends
    // A waited child does not stay in its slot, so reading the slot afterwards gives -1, the
    // empty-slot value.
    EXPECT_EQ(fixture.result_of("system.process.getexitcode(0)"), Text("-1"));  // waiting emptied the slot
    EXPECT_EQ(fixture.engine.error_report, "");
}

// Without wait, create returns 1 once the child has started. A running child's code reads 259, and
// a child killed by SIGKILL (signal 9) reads 128 + 9 = 137. free() empties the slot.
TEST_F(SystemProcess, ExitCodeIsStillActiveWhileTheChildRuns) {
    fixture.set("t", "sleep 30");
    EXPECT_EQ(fixture.result_of("system.process.create(5,,&t)"), Text("1"));
    pid_t pid = processes().pid_of(5);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(fixture.result_of("system.process.getexitcode(5)"), Text("259"));
    kill(pid, SIGKILL);
    wait_until_ended(pid);
    EXPECT_EQ(fixture.result_of("system.process.getexitcode(5)"), Text("137")); // 128 + the signal
    fixture.result_of("system.process.free(5)");
    EXPECT_EQ(fixture.result_of("system.process.getexitcode(5)"), Text("-1"));
}

// A start that fails returns 0, or -1 when waiting, and sets lasterror to 2. An empty create
// returns 0. Slot 32 is rejected like -1 and 99, and freeing -4 is silently ignored.
TEST_F(SystemProcess, FailedStartsAndSlotsOutsideTheTable) {
    fixture.set("t", "/nonexistent/program --flag");
    EXPECT_EQ(fixture.result_of("system.process.create(0,,&t)"), Text("0"));
    EXPECT_EQ(fixture.result_of("system.process.getexitcode(0)"), Text("-1"));
    EXPECT_EQ(fixture.result_of("system.winapi.lasterror()"), Text("2"));
    EXPECT_EQ(fixture.result_of("system.winapi.errormsg()"), Text("No such file or directory"));
    EXPECT_EQ(fixture.result_of("system.process.create(0,,&t,,1)"), Text("-1"));
    EXPECT_EQ(fixture.result_of("system.process.create(0)"), Text("0")); // nothing to start
    fixture.set("t", "true");
    EXPECT_EQ(fixture.result_of("system.process.create(32,,&t)"), Text("0"));
    EXPECT_EQ(fixture.result_of("system.process.create(-1,,&t,,1)"), Text("-1"));
    EXPECT_EQ(fixture.result_of("system.process.getexitcode(99)"), Text("-1"));
    EXPECT_EQ(fixture.result_of("system.process.free(-4)"), std::nullopt);
    fixture.result_of("system.process.nothing()");
    EXPECT_NE(fixture.engine.error_report.find("Syntax Error or Unknown keyword or function"),
              std::string::npos);
}

TEST_F(SystemProcess, ChildStartsInTheGivenFolderWithoutAShell) {
    fixture.set("f", folder.path().string());
    // The text reaches the program as one argument: no shell expands or splits it.
    fixture.set("t", "touch \"a;b $HOME\"");
    EXPECT_EQ(fixture.result_of("system.process.create(0,,&t,&f,1)"), Text("0"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "a;b $HOME"));
    fixture.set("t", "sh -c \"pwd > where\"");
    EXPECT_EQ(fixture.result_of("system.process.create(0,,&t,&f,1)"), Text("0"));
    // The comparison uses the canonical path because pwd prints the resolved folder, which may
    // differ from a temporary path that runs through symbolic links.
    EXPECT_EQ(read_file(folder.path() / "where"), std::filesystem::canonical(folder.path()).string() + "\n");
}

TEST_F(SystemProcess, ChildrenInheritNoDescriptorOfTheEngine) {
    // A descriptor opened without close-on-exec, as a library might leave one.
    int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    // Descriptor 100 has no close-on-exec flag, so it would reach the child unless the engine
    // closes it itself.
    ASSERT_EQ(dup2(leaked, 100), 100);
    close(leaked);
    fixture.set("f", folder.path().string());
    fixture.set("t", "sh -c \"ls /proc/self/fd > fds\"");
    EXPECT_EQ(fixture.result_of("system.process.create(0,,&t,&f,1)"), Text("0"));
    close(100);
    std::set<std::string> listed;
    std::istringstream lines(read_file(folder.path() / "fds"));
    for (std::string line; std::getline(lines, line);)
        listed.insert(line);
    // ls itself holds one descriptor for the folder it lists.
    EXPECT_EQ(listed, (std::set<std::string>{"0", "1", "2", "3"}));
}

// Slot 0 is reused three times without free, slot 1 is freed, and slot 2's child exits with 3.
// Each child is awaited without being reaped.
TEST_F(SystemProcess, NoZombiesWhenSlotsAreReusedOrFreed) {
    std::vector<pid_t> started;
    fixture.set("t", "true");
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(fixture.result_of("system.process.create(0,,&t)"), Text("1")); // reused without free
        started.push_back(processes().pid_of(0));
    }
    EXPECT_EQ(fixture.result_of("system.process.create(1,,&t)"), Text("1"));
    started.push_back(processes().pid_of(1));
    fixture.result_of("system.process.free(1)");
    fixture.set("t", "sh -c \"exit 3\"");
    EXPECT_EQ(fixture.result_of("system.process.create(2,,&t)"), Text("1"));
    started.push_back(processes().pid_of(2));
    for (pid_t pid : started) {
        ASSERT_GT(pid, 0);
        wait_until_ended(pid);
    }
    // The last child has ended and nothing has run since: the check below would see it.
    std::vector<pid_t> zombies = zombie_children();
    // The last child is still a zombie at this point, which shows the later empty check is not
    // passing vacuously.
    EXPECT_NE(std::find(zombies.begin(), zombies.end(), started.back()), zombies.end());
    // After slot 2's code has been read, no ended child of this process is left uncollected, and
    // slot 0 still reports its last child's code as 0.
    EXPECT_EQ(fixture.result_of("system.process.getexitcode(2)"), Text("3"));
    EXPECT_EQ(zombie_children(), std::vector<pid_t>{});
    EXPECT_EQ(fixture.result_of("system.process.getexitcode(0)"), Text("0"));
}

TEST_F(SystemProcess, ExecuteStartsProgramsAndReportsMissingFiles) {
    std::filesystem::path script = folder.path() / "run.sh";
    // The script writes its first argument into the file named by its second; owner_all makes it
    // executable.
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > \"$2\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    fixture.set("f", folder.path().string());
    fixture.set("p", "hello marker");
    // "hello marker" splits into the two arguments "hello" and "marker", so the file marker
    // receives "hello". A successful execute returns 42.
    EXPECT_EQ(fixture.result_of("system.execute(\"run.sh\",&p,&f)"), Text("42"));
    siginfo_t info{};
    // P_ALL with WNOWAIT finds the started child's pid without collecting it, leaving the reaping
    // to the engine's doevents.
    ASSERT_EQ(waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
    wait_until_ended(info.si_pid);
    EXPECT_EQ(read_file(folder.path() / "marker"), "hello\n");
    fixture.result_of("system.doevents()");
    EXPECT_EQ(zombie_children(), std::vector<pid_t>{});

    // A missing file gives 2 and a missing folder gives 3. No arguments at all also gives 2.
    // Printing a missing file returns no value and adds nothing to the error report.
    EXPECT_EQ(fixture.result_of("system.execute(\"nothing-here.txt\",,&f)"), Text("2"));
    EXPECT_EQ(fixture.result_of("system.execute(\"/nonexistent/file.txt\")"), Text("2"));
    EXPECT_EQ(fixture.result_of("system.execute(\"file.txt\",,\"/nonexistent/folder\")"), Text("3"));
    EXPECT_EQ(fixture.result_of("system.execute()"), Text("2"));
    EXPECT_EQ(fixture.result_of("system.print(\"/nonexistent/file.txt\")"), std::nullopt);
    EXPECT_EQ(fixture.engine.error_report, "");
}

} // namespace
} // namespace rova
