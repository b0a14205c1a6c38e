// Entry point of the engine: reads the options, makes the platform and runs one object.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform_host.h"
#include "engine/startup.h"
#include "platform/qt_platform.h"
#include "platform/runtime_folder.h"

namespace {

constexpr const char* kUsage =
    "usage: rovavudar [--headless] [--timeout SECONDS] [--trace] [--log FILE] PACKAGE.vop [/norestart]\n"
    "       rovavudar --help | --version\n";

// The path this program was started by, made absolute but with links kept (a link named clock runs
// clock.vop beside the link).
std::string started_as(const char* argv0) {
    std::error_code error;
    std::filesystem::path path(argv0 ? argv0 : "");
    if (path.has_parent_path()) return std::filesystem::absolute(path, error).string();
    return path.string();
}

std::string own_program() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("rovavudar") : path.string();
}

} // namespace

int main(int argc, char** argv) {
    rova::StartupOptions options;
    options.executable = started_as(argc > 0 ? argv[0] : nullptr);
    options.engine_program = own_program();
    bool headless = false;
    bool log_given = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string_view arg = argv[first];
        if (arg.size() < 2 || arg.substr(0, 2) != "--") break;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("rovavudar %s\n", rova::kEngineVersion);
            return 0;
        }
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--log") {
            // Script errors are shown; with a file, everything the engine says on standard error goes
            // there (appended), "-" keeps standard error as it is.
            if (first + 1 >= argc) {
                std::fputs("rovavudar: --log needs a file name (or - for standard error)\n", stderr);
                return 2;
            }
            const std::string_view file = argv[first + 1];
            if (file != "-" && std::freopen(argv[first + 1], "a", stderr) == nullptr) {
                std::fprintf(stdout, "rovavudar: cannot open the log file '%s'\n", argv[first + 1]);
                return 2;
            }
            log_given = true;
            // A restarted engine starts in another folder: it gets the file by its absolute path.
            std::error_code error;
            const std::string absolute =
                file == "-" ? std::string(file) : std::filesystem::absolute(argv[first + 1], error).string();
            options.engine_options.push_back(std::string(arg));
            options.engine_options.push_back(error ? std::string(file) : absolute);
            ++first;
            continue;
        } else if (arg == "--timeout") {
            if (first + 1 >= argc) {
                std::fputs("rovavudar: --timeout needs a number of seconds\n", stderr);
                return 2;
            }
            char* end = nullptr;
            const long seconds = std::strtol(argv[first + 1], &end, 10);
            if (end == argv[first + 1] || *end != '\0' || seconds <= 0 || seconds > 86'400 * 365) {
                std::fprintf(stderr, "rovavudar: bad --timeout value '%s'\n", argv[first + 1]);
                return 2;
            }
            options.timeout_seconds = static_cast<int>(seconds);
            options.engine_options.push_back(std::string(arg));
            options.engine_options.push_back(argv[++first]);
            continue;
        } else {
            std::fprintf(stderr, "rovavudar: unknown option '%.*s'\n%s", static_cast<int>(arg.size()),
                         arg.data(), kUsage);
            return 2;
        }
        options.engine_options.push_back(std::string(arg));
    }
    for (int i = first; i < argc; ++i)
        options.parameters.emplace_back(argv[i]);
    // An author sees script errors when someone reads standard error: a terminal or a log.
    options.show_errors = log_given || isatty(STDERR_FILENO) == 1;

    // The package is extracted while the platform connects to the display; the environment is read
    // first, since the platform may set variables of its own.
    const rova::RuntimeEnvironment environment = rova::runtime_environment_from_process();
    auto preparing = std::async(
        std::launch::async, [&options, &environment] { return rova::prepare_startup(options, environment); });
    // Qt may take its own options out of argv: only what is already read is used from here on.
    int qt_argc = 1;
    auto platform = rova::platform::make_qt_platform(qt_argc, argv, headless);
    rova::PlatformHost host(*platform);
    return rova::run_engine(options, *platform, host, preparing.get());
}
