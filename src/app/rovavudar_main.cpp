// Entry point of the engine: reads the options, makes the platform and runs one object.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command_line.h"
#include "engine/platform_host.h"
#include "engine/startup.h"
#include "platform/qt_platform.h"
#include "platform/runtime_folder.h"
#include "platform/stop_signals.h"
#include "platform/user_folders.h"

#ifndef ROVA_PROJECT_VERSION
#define ROVA_PROJECT_VERSION "unknown"
#endif

namespace {

// The help text; the manual page is made from it too.
constexpr const char* kHelp =
    "usage: rovavudar [OPTIONS] PACKAGE.vop [--] [PARAMETERS...]\n"
    "       rovavudar --help | --version\n"
    "\n"
    "Runs one scripted desktop object from its package. Options may stand before or after the\n"
    "package; every word after -- (and every word after the package that does not start with --)\n"
    "goes to the object as a parameter. A program linked to rovavudar under another name, started\n"
    "without a package, runs the package of that name beside the link (a link named clock runs\n"
    "clock.vop).\n"
    "\n"
    "options:\n"
    "  --headless          run without a display: boxes print their text on standard output and\n"
    "                      dialogs take their default answer\n"
    "  --timeout SECONDS   end the run after SECONDS with the normal shutdown (unload, terminate)\n"
    "  --trace             print each statement on standard error as it runs\n"
    "  --log FILE          show every script error as FILE:LINE: message; with a file (not -),\n"
    "                      everything the engine says on standard error is appended to it\n"
    "  --app-folder FOLDER the folder path.app names (vop run passes the object's own folder)\n"
    "  --retry             used by the engine itself for its one retry after a failed unpacking\n"
    "  --help              print this text\n"
    "  --version           print the engine version and the project's version\n"
    "\n"
    "exit status:\n"
    "  0  the object ran and ended\n"
    "  1  nothing ran: the package is missing, unreadable, empty or damaged, holds no script image,\n"
    "     or there is no display\n"
    "  2  the command line was not understood\n";

// The path this program was started by, made absolute but with links kept (a link named clock runs
// clock.vop beside the link). A bare name was found through PATH, so it is looked up there.
std::string started_as(const char* argv0) {
    std::error_code error;
    std::filesystem::path path(argv0 ? argv0 : "");
    if (path.has_parent_path()) return std::filesystem::absolute(path, error).string();
    const char* search = std::getenv("PATH");
    std::string_view folders = search ? search : "";
    while (!path.empty()) {
        const auto colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : std::string(folder)) / path;
        if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, error))
            return std::filesystem::absolute(candidate, error).string();
        if (colon == std::string_view::npos) break;
        folders.remove_prefix(colon + 1);
    }
    return path.string();
}

std::string own_program() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("rovavudar") : path.string();
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread inherits the mask: the stop signals end the run
    // through the normal shutdown, read by the platform.
    rova::platform::block_stop_signals();
    const std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    rova::EngineCommandLine line = rova::parse_engine_command_line(words);
    switch (line.action) {
    case rova::CommandLineAction::Help:
        std::fputs(kHelp, stdout);
        return rova::kExitRan;
    case rova::CommandLineAction::Version:
        std::printf("rovavudar %s (engine version %s)\n", ROVA_PROJECT_VERSION, rova::kEngineVersion);
        return rova::kExitRan;
    case rova::CommandLineAction::Refuse:
        std::fprintf(stderr, "rovavudar: %s (try 'rovavudar --help')\n", line.problem.c_str());
        return rova::kExitUsage;
    case rova::CommandLineAction::Run:
        break;
    }
    rova::StartupOptions& options = line.options;
    options.executable = started_as(argc > 0 ? argv[0] : nullptr);
    options.engine_program = own_program();
    if (!line.log_file.empty() && line.log_file != "-" &&
        std::freopen(line.log_file.c_str(), "a", stderr) == nullptr) {
        std::fprintf(stdout, "rovavudar: cannot open the log file '%s'\n", line.log_file.c_str());
        return rova::kExitUsage;
    }
    // An author sees script errors when someone reads standard error: a terminal or a log.
    options.show_errors = !line.log_file.empty() || isatty(STDERR_FILENO) == 1;

    // Qt aborts the process when it finds no display: say so in one line instead.
    if (const std::string problem = rova::platform::display_problem(line.headless); !problem.empty()) {
        std::fprintf(stderr, "rovavudar: %s\n", problem.c_str());
        return rova::kExitFatalStart;
    }

    // The package is extracted while the platform connects to the display; the environment is read
    // first, since the platform may set variables of its own.
    const rova::RuntimeEnvironment environment = rova::runtime_environment_from_process();
    auto preparing = std::async(
        std::launch::async, [&options, &environment] { return rova::prepare_startup(options, environment); });
    // Qt may take its own options out of argv: only what is already read is used from here on.
    int qt_argc = 1;
    auto platform = rova::platform::make_qt_platform(qt_argc, argv, line.headless);
    rova::PlatformHost host(*platform);
    return rova::run_engine(options, *platform, host, preparing.get());
}
