// `vop run TARGET [engine options]`: compiles and packs as needed, then runs the engine on the package.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/vop_commands.h"

extern char** environ;

namespace rova::vop {

int compile_command(std::span<const std::string_view> args);
int pack_command(std::span<const std::string_view> args);

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage = "usage: vop run TARGET [engine options]";

// A private temporary folder that removes itself.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "vop-run-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code error;
        if (!m_path.empty()) fs::remove_all(m_path, error);
    }
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

bool compile_into(const fs::path& source, const fs::path& image) {
    const std::string source_text = source.string();
    const std::string image_text = image.string();
    const std::string_view args[] = {source_text, "-o", image_text};
    return compile_command(args) == 0;
}

bool pack_into(const fs::path& folder, const fs::path& package) {
    const std::string folder_text = folder.string();
    const std::string package_text = package.string();
    const std::string_view args[] = {folder_text, "-o", package_text};
    return pack_command(args) == 0;
}

// The engine beside this program.
fs::path engine_program() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path("rovavudar") : self.parent_path() / "rovavudar";
}

// Runs the engine and waits for it; its exit code, or 1 when it could not run.
int run_engine(const fs::path& package, std::span<const std::string_view> options) {
    const std::string program = engine_program().string();
    std::vector<std::string> arguments{program};
    // The author running an object sees its script errors on standard error, unless a log is asked for.
    if (std::find(options.begin(), options.end(), "--log") == options.end()) {
        arguments.emplace_back("--log");
        arguments.emplace_back("-");
    }
    for (std::string_view option : options)
        arguments.emplace_back(option);
    arguments.push_back(package.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return fail("run: cannot start '" + program + "'");
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail("run: lost the engine process");
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return fail("run: the engine ended by signal " + std::to_string(WTERMSIG(status)));
}

// Copies the folder's files (not its sub-folders: a package holds files only) into the build folder,
// then compiles identity.z when there is one.
bool prepare_folder(const fs::path& folder, const fs::path& build) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        fs::copy_file(entry.path(), build / entry.path().filename(), fs::copy_options::overwrite_existing,
                      error);
        if (error) {
            fail("run: cannot copy '" + entry.path().string() + "': " + error.message());
            return false;
        }
    }
    if (fs::is_regular_file(folder / "identity.z", error))
        return compile_into(folder / "identity.z", build / "identity.zexe");
    if (fs::is_regular_file(folder / "identity.zexe", error)) return true;
    fail("run: '" + folder.string() + "' holds neither identity.z nor identity.zexe");
    return false;
}

} // namespace

int run_command(std::span<const std::string_view> args) {
    if (args.empty() || args[0].empty() || args[0][0] == '-')
        return fail(std::string("run: no target (") + std::string(kUsage) + ")");
    const fs::path target = std::string(args[0]);
    const auto options = args.subspan(1);
    std::error_code error;
    const std::string extension = lower(target.extension().string());

    if (fs::is_regular_file(target, error) && extension == ".vop") return run_engine(target, options);

    TemporaryFolder temporary;
    if (temporary.path().empty()) return fail("run: cannot make a temporary folder");
    const fs::path build = temporary.path() / "object";
    fs::create_directory(build, error);
    if (error) return fail("run: cannot make a temporary folder: " + error.message());
    const std::string name = target.stem().string().empty() ? "object" : target.stem().string();
    const fs::path package = temporary.path() / (name + ".vop");

    if (fs::is_directory(target, error)) {
        if (!prepare_folder(target, build)) return 1;
    } else if (fs::is_regular_file(target, error) && extension == ".z") {
        if (!compile_into(target, build / "identity.zexe")) return 1;
    } else if (fs::exists(target, error)) {
        return fail("run: '" + target.string() + "' is not a .z source, a folder or a .vop package");
    } else {
        return fail("run: '" + target.string() + "' does not exist");
    }
    if (!pack_into(build, package)) return 1;
    return run_engine(package, options);
}

} // namespace rova::vop
