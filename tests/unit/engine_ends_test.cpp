// How the built engine ends when it is not the script that ends it: stop signals, `vop run` stopped or
// killed, a display that goes away, and what start-up does about the working folders of engines that
// are gone. Also the folders start-up cannot use: a relative TMPDIR, a runtime folder somebody else
// made, no display at all. Each test runs the real programs (and a real X server where one is needed).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "system_test_support.h"

extern char** environ;

namespace rova {
namespace {

namespace fs = std::filesystem;

// Waits are bounded so that a broken engine fails the test instead of hanging it; no test asserts how
// long anything takes.
constexpr auto kPatience = std::chrono::seconds(30);

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls until the condition holds; false when patience runs out.
template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether the signal's bit is set in a signal mask line of the process's status ("SigBlk", "SigIgn").
bool signal_in_mask(pid_t pid, std::string_view mask_name, int number) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(std::string(mask_name) + ":", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(mask_name.size() + 1), nullptr, 16);
        return (mask & (1ULL << (number - 1))) != 0;
    }
    return false;
}

// True once the process blocks SIGTERM: it has passed the first line of main.
bool blocks_sigterm(pid_t pid) {
    return signal_in_mask(pid, "SigBlk", SIGTERM);
}

// The exit of a process this test waited for: its exit code, or 128 + the signal that ended it.
int exit_code_of(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A program started by the test with its own environment, standard output and error going to files.
class Program {
  public:
    Program(const std::vector<std::string>& arguments,
            const std::map<std::string, std::optional<std::string>>& env, const fs::path& output,
            const fs::path& folder, int extra_fd = -1) {
        std::map<std::string, std::string> merged;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : env) {
            if (value)
                merged[name] = *value;
            else
                merged.erase(name);
        }
        std::vector<std::string> environment;
        for (const auto& [name, value] : merged)
            environment.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> copies = arguments;
        std::vector<char*> argv;
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (output.string() + ".out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (output.string() + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (extra_fd >= 0) posix_spawn_file_actions_adddup2(&actions, extra_fd, 3);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        m_output = output;
    }
    ~Program() {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return m_pid; }
    std::string out() const { return read_text(m_output.string() + ".out"); }
    std::string err() const { return read_text(m_output.string() + ".err"); }
    void signal(int number) const { kill(m_pid, number); }

    // The exit code (128 + signal when a signal ended it); -1 when it did not end in time.
    int wait() {
        if (m_status) return exit_code_of(*m_status);
        int status = 0;
        const bool ended = eventually([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; });
        if (!ended) return -1;
        m_status = status;
        return exit_code_of(status);
    }
    // Waits until standard output holds the text.
    bool says(std::string_view text) const {
        return eventually([&] { return out().find(text) != std::string::npos; });
    }

  private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
    fs::path m_output;
};

constexpr std::string_view kIdle = R"(event.initialize()
  system.message("started")
event.end()
event.unload()
  system.message("unload")
event.end()
event.terminate()
  system.message("terminate")
event.end()
)";

constexpr std::string_view kEndless = R"(event.initialize()
  system.message("started")
  while(1<2)
    var.inc(n)
  while.end()
event.end()
event.unload()
  system.message("unload")
event.end()
event.terminate()
  system.message("terminate")
event.end()
)";

constexpr std::string_view kShutdownOnly = R"(event.unload()
  system.message("unload")
event.end()
event.terminate()
  system.message("terminate")
event.end()
)";

constexpr std::string_view kQuick = R"(event.initialize()
  system.message("ran")
  app.close()
event.end()
)";

constexpr std::string_view kKeeps = R"(event.initialize()
  app.close(1)
event.end()
)";

constexpr std::string_view kShowsTemp = R"(event.initialize()
  system.message(path.temp(""))
  app.close()
event.end()
)";

class EngineEnds : public testing::Test {
  protected:
    void SetUp() override {
        const char* bin = std::getenv("ROVA_BIN_DIR");
        if (bin == nullptr) GTEST_SKIP() << "ROVA_BIN_DIR is not set";
        m_vop = fs::path(bin) / "vop";
        m_engine = fs::path(bin) / "rovavudar";
        if (!fs::exists(m_vop) || !fs::exists(m_engine)) GTEST_SKIP() << "vop or rovavudar is not built";
        ASSERT_FALSE(m_folder.path().empty());
        for (const char* sub : {"runtime", "tmp", "config", "home", "objects", "logs"})
            fs::create_directories(m_folder.path() / sub);
        chmod((m_folder.path() / "runtime").c_str(), 0700);
        // Engines orphaned by a killed `vop run` come to this process, which can then wait for them.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }

    // Compiles and packs the source; the package's path.
    fs::path package(std::string_view name, std::string_view source) {
        const fs::path contents = m_folder.path() / "objects" / name;
        fs::create_directories(contents);
        const fs::path source_file = contents.string() + ".z";
        std::ofstream(source_file) << source;
        Program compile(
            {m_vop.string(), "compile", source_file.string(), "-o", (contents / "identity.zexe").string()},
            {}, log("compile"), m_folder.path());
        EXPECT_EQ(compile.wait(), 0) << compile.err();
        const fs::path result = contents.string() + ".vop";
        Program pack({m_vop.string(), "pack", contents.string(), "-o", result.string()}, {}, log("pack"),
                     m_folder.path());
        EXPECT_EQ(pack.wait(), 0) << pack.err();
        return result;
    }
    fs::path source(std::string_view name, std::string_view text) {
        const fs::path file = m_folder.path() / "objects" / (std::string(name) + ".z");
        std::ofstream(file) << text;
        return file;
    }

    // The environment of every run: the test's own folders, Qt's offscreen platform.
    std::map<std::string, std::optional<std::string>> environment() const {
        return {{"XDG_RUNTIME_DIR", (m_folder.path() / "runtime").string()},
                {"TMPDIR", (m_folder.path() / "tmp").string()},
                {"XDG_CONFIG_HOME", (m_folder.path() / "config").string()},
                {"XDG_CACHE_HOME", (m_folder.path() / "home" / ".cache").string()},
                {"HOME", (m_folder.path() / "home").string()},
                {"QT_QPA_PLATFORM", "offscreen"}};
    }

    std::unique_ptr<Program> engine(const fs::path& package_file,
                                    std::map<std::string, std::optional<std::string>> changes = {},
                                    std::vector<std::string> options = {"--headless"}) {
        auto env = environment();
        for (auto& [name, value] : changes)
            env[name] = value;
        std::vector<std::string> arguments{m_engine.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(package_file.string());
        return std::make_unique<Program>(arguments, env, log("engine"), m_folder.path());
    }
    // The changes for a run on the X server. An engine built with the leak checker would report what
    // libdbus (under Qt's xcb platform) keeps until exit, and fail with it.
    template <typename Server>
    static std::map<std::string, std::optional<std::string>> on_display(const Server& server) {
        return {{"QT_QPA_PLATFORM", "xcb"},
                {"DISPLAY", server.display()},
                {"LSAN_OPTIONS", "suppressions=" ROVA_TEST_SOURCE_DIR "/tests/data/third_party_leaks.supp"}};
    }

    std::unique_ptr<Program> vop_run(const fs::path& target) {
        return std::make_unique<Program>(
            std::vector<std::string>{m_vop.string(), "run", target.string(), "--headless"}, environment(),
            log("vop"), m_folder.path());
    }

    // The working folders in the runtime folder (the instance registrations' folder aside).
    std::vector<fs::path> working_folders() const { return folders_in(runtime_folder(), ""); }
    fs::path runtime_folder() const { return m_folder.path() / "runtime" / "vezezizid"; }
    std::vector<fs::path> vop_folders() const { return folders_in(m_folder.path() / "tmp", "vop-run-"); }
    const fs::path& folder() const { return m_folder.path(); }

    fs::path log(std::string_view what) {
        return m_folder.path() / "logs" / (std::string(what) + std::to_string(++m_logs));
    }

  private:
    static std::vector<fs::path> folders_in(const fs::path& parent, std::string_view prefix) {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(parent, error)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory() && name != "instances" && name.rfind(prefix, 0) == 0)
                found.push_back(entry.path());
        }
        return found;
    }

    test::TemporaryFolder m_folder;
    fs::path m_vop;
    fs::path m_engine;
    int m_logs = 0;
};

TEST_F(EngineEnds, StopSignalsRunTheNormalShutdownAndTheFolderGoes) {
    const fs::path idle = package("idle", kIdle);
    const fs::path endless = package("endless", kEndless);
    for (const fs::path& object : {idle, endless}) {
        for (int number : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(object.filename().string() + " " + strsignal(number));
            auto run = engine(object);
            ASSERT_TRUE(run->says("started\n")) << run->err();
            EXPECT_EQ(working_folders().size(), 1u);
            run->signal(number);
            EXPECT_EQ(run->wait(), 0) << run->err();
            EXPECT_EQ(run->out(), "started\nunload\nterminate\n");
            EXPECT_TRUE(working_folders().empty());
        }
    }
}

TEST_F(EngineEnds, ASignalIgnoredAtStartStaysIgnored) {
    // As under nohup: the engine is started with SIGHUP ignored, and a hangup does not end it.
    const fs::path idle = package("idle", kIdle);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &previous);
    auto run = engine(idle);
    sigaction(SIGHUP, &previous, nullptr);
    ASSERT_TRUE(run->says("started\n")) << run->err();
    // Ignored and not blocked: the system drops a hangup on the spot, nothing keeps it for the engine.
    EXPECT_TRUE(signal_in_mask(run->pid(), "SigIgn", SIGHUP));
    EXPECT_FALSE(signal_in_mask(run->pid(), "SigBlk", SIGHUP));
    EXPECT_TRUE(signal_in_mask(run->pid(), "SigBlk", SIGTERM));
    run->signal(SIGHUP);
    run->signal(SIGTERM);
    EXPECT_EQ(run->wait(), 0) << run->err();
    EXPECT_EQ(run->out(), "started\nunload\nterminate\n");
}

TEST_F(EngineEnds, AStopSignalDuringStartUpStillEndsThroughTheShutdown) {
    // The signal comes once the engine blocks it (from the first line of main) but before the script
    // runs or just as it starts: it is kept, the starting handler stops at once and the shutdown runs.
    const fs::path endless = package("endless", kEndless);
    auto run = engine(endless);
    ASSERT_TRUE(eventually([&] { return blocks_sigterm(run->pid()); }));
    run->signal(SIGTERM);
    EXPECT_EQ(run->wait(), 0) << run->err();
    const std::string out = run->out();
    EXPECT_TRUE(out == "unload\nterminate\n" || out == "started\nunload\nterminate\n") << out;
    EXPECT_TRUE(working_folders().empty());
}

TEST_F(EngineEnds, StartUpRemovesTheFoldersOfEnginesThatAreGoneOnly) {
    const fs::path idle = package("idle", kIdle);
    auto live = engine(idle);
    ASSERT_TRUE(live->says("started\n"));
    const std::vector<fs::path> live_folder = working_folders();
    ASSERT_EQ(live_folder.size(), 1u);
    auto killed = engine(idle);
    ASSERT_TRUE(killed->says("started\n"));
    killed->signal(SIGKILL);
    EXPECT_EQ(killed->wait(), 128 + SIGKILL);
    ASSERT_EQ(working_folders().size(), 2u); // a killed engine has no exit path

    // The next start removes the dead engine's folder; this one keeps its own on purpose (app.close(1)).
    auto keeps = engine(package("keeps", kKeeps));
    EXPECT_EQ(keeps->wait(), 0) << keeps->err();
    std::vector<fs::path> after = working_folders();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(fs::exists(live_folder[0]));
    const fs::path kept = after[0] == live_folder[0] ? after[1] : after[0];

    // Neither a live engine's folder nor a kept one is ever taken for a dead engine's.
    auto quick = engine(package("quick", kQuick));
    EXPECT_EQ(quick->wait(), 0) << quick->err();
    EXPECT_EQ(quick->out(), "ran\n");
    EXPECT_EQ(working_folders().size(), 2u);
    live->signal(SIGTERM);
    EXPECT_EQ(live->wait(), 0);
    EXPECT_EQ(working_folders(), std::vector<fs::path>{kept});
}

TEST_F(EngineEnds, VopRunPassesStopSignalsOnAndCleansUp) {
    const fs::path object = source("idle", kIdle);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        auto run = vop_run(object);
        ASSERT_TRUE(run->says("started\n")) << run->err();
        ASSERT_EQ(vop_folders().size(), 1u);
        run->signal(number);
        EXPECT_EQ(run->wait(), 0) << run->err();
        EXPECT_EQ(run->out(), "started\nunload\nterminate\n");
        EXPECT_TRUE(vop_folders().empty());
        EXPECT_TRUE(working_folders().empty());
    }
}

TEST_F(EngineEnds, TheEngineEndsWithAKilledVopRunAndTheNextRunCleansUp) {
    const fs::path object = source("idle", kIdle);
    auto run = vop_run(object);
    ASSERT_TRUE(run->says("started\n")) << run->err();
    ASSERT_EQ(vop_folders().size(), 1u);
    run->signal(SIGKILL);
    EXPECT_EQ(run->wait(), 128 + SIGKILL);

    // The orphaned engine comes to this process (a subreaper): it ends by itself, through its shutdown.
    int status = 0;
    pid_t orphan = 0;
    ASSERT_TRUE(eventually([&] { return (orphan = waitpid(-1, &status, WNOHANG)) > 0; }));
    EXPECT_EQ(exit_code_of(status), 0);
    EXPECT_EQ(run->out(), "started\nunload\nterminate\n");
    EXPECT_TRUE(working_folders().empty());
    EXPECT_EQ(vop_folders().size(), 1u); // nobody was left to remove it

    auto next = vop_run(source("quick", kQuick));
    EXPECT_EQ(next->wait(), 0) << next->err();
    EXPECT_TRUE(vop_folders().empty());
}

TEST_F(EngineEnds, ARelativeTemporaryFolderWorks) {
    const fs::path quick = package("quick", kQuick);
    fs::create_directories(folder() / "rel");
    auto run = engine(quick, {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", "rel"}});
    EXPECT_EQ(run->wait(), 0) << run->err();
    EXPECT_EQ(run->out(), "ran\n");
    const fs::path runtime = folder() / "rel" / ("vezezizid-" + std::to_string(geteuid()));
    ASSERT_TRUE(fs::is_directory(runtime));
    for (const auto& entry : fs::directory_iterator(runtime))
        EXPECT_EQ(entry.path().filename(), "instances") << "left behind: " << entry.path();
}

TEST_F(EngineEnds, ARuntimeFolderSomebodyElseMadeGivesWayToAPrivateOne) {
    const fs::path shows = package("shows", kShowsTemp);
    const fs::path squatted = folder() / "shared" / ("vezezizid-" + std::to_string(geteuid()));
    fs::create_directories(squatted);
    chmod(squatted.c_str(), 0777);
    if (geteuid() == 0) chown(squatted.c_str(), 65534, 65534);
    const std::map<std::string, std::optional<std::string>> shared{
        {"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", (folder() / "shared").string()}};

    auto run = engine(shows, shared);
    EXPECT_EQ(run->wait(), 0) << run->err();
    const fs::path fallback = folder() / "home" / ".cache" / "rovavudar" / "run";
    EXPECT_EQ(run->out(), fallback.string() + "/\n");
    EXPECT_NE(run->err().find(squatted.string()), std::string::npos) << run->err();
    EXPECT_TRUE(fs::is_empty(squatted));

    // Nowhere to go: the fatal box says why, and the run fails.
    auto changes = shared;
    changes["XDG_CACHE_HOME"] = "/dev/null/cache";
    auto refused = engine(shows, changes);
    EXPECT_EQ(refused->wait(), 1);
    const std::string out = refused->out();
    EXPECT_EQ(out.rfind("Cannot make a private runtime folder\n\n", 0), 0u) << out;
    EXPECT_NE(out.find(squatted.string()), std::string::npos) << out;
    EXPECT_NE(out.find("/dev/null/cache"), std::string::npos) << out;
}

TEST_F(EngineEnds, WithoutADisplayNothingIsUnpacked) {
    const fs::path quick = package("quick", kQuick);
    auto run = engine(
        quick, {{"QT_QPA_PLATFORM", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"DISPLAY", ":97531"}},
        {});
    EXPECT_EQ(run->wait(), 1);
    EXPECT_EQ(run->err(), "rovavudar: cannot open display ':97531': use --headless\n");
    EXPECT_TRUE(working_folders().empty());
}

// A real X server for one test, on a free display number it picks itself.
class XServer {
  public:
    explicit XServer(const fs::path& logs) {
        const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        std::string program;
        for (const char* candidate : candidates)
            if (access(candidate, X_OK) == 0) program = candidate;
        if (program.empty()) return;
        int ready[2];
        if (pipe(ready) != 0) return;
        m_server = std::make_unique<Program>(std::vector<std::string>{program, "-displayfd", "3", "-nolisten",
                                                                      "tcp", "-screen", "0", "640x480x24"},
                                             std::map<std::string, std::optional<std::string>>{}, logs, "/",
                                             ready[1]);
        close(ready[1]);
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    const std::string& display() const { return m_display; }
    void stop() {
        if (!m_server) return;
        m_server->signal(SIGTERM);
        m_server->wait();
    }

  private:
    std::unique_ptr<Program> m_server;
    std::string m_display;
};

TEST_F(EngineEnds, ALostDisplayEndsThroughTheShutdownAndTheFolderGoes) {
    // `load` runs from the loop once the main window is up; it leaves a mark the test can see.
    const fs::path mark = folder() / "loaded";
    const fs::path object =
        package("idle-x", "event.load()\n  system.process.create(0,\"/bin/touch\",\"touch " + mark.string() +
                              "\")\nevent.end()\n" + std::string(kShutdownOnly));
    XServer server(log("xvfb"));
    if (server.display().empty()) GTEST_SKIP() << "no Xvfb here";
    auto run = engine(object, on_display(server), {});
    ASSERT_TRUE(eventually([&] { return fs::exists(mark); })) << run->err();
    server.stop();
    EXPECT_EQ(run->wait(), 1) << run->err(); // Qt's own exit status for a broken connection
    // The boxes of the shutdown print: there is no display to show them on.
    EXPECT_EQ(run->out(), "unload\nterminate\n");
    EXPECT_TRUE(working_folders().empty());
}

TEST_F(EngineEnds, AStopSignalEndsAnEngineWhoseBoxesWaitForAnAnswer) {
    // On a display the boxes wait for a click that never comes: `load` opens one, and so does `unload`
    // once the signal has asked for the shutdown. After the grace time they close and the run ends.
    const fs::path mark = folder() / "loaded";
    const fs::path object =
        package("boxes", "event.load()\n  system.process.create(0,\"/bin/touch\",\"touch " + mark.string() +
                             "\")\n  system.message(\"waits\")\nevent.end()\n" + std::string(kShutdownOnly));
    XServer server(log("xvfb"));
    if (server.display().empty()) GTEST_SKIP() << "no Xvfb here";
    auto run = engine(object, on_display(server), {});
    ASSERT_TRUE(eventually([&] { return fs::exists(mark); })) << run->err();
    run->signal(SIGTERM);
    EXPECT_EQ(run->wait(), 0) << run->err();
    EXPECT_EQ(run->out(), ""); // every box was on the display
    EXPECT_TRUE(working_folders().empty());
    server.stop();
}

} // namespace
} // namespace rova
