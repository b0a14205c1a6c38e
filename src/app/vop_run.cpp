// `vop run TARGET [options] [-- parameters]`: compiles and packs as needed, then runs the engine on the
// package.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/vop_commands.h"
#include "app/vop_run.h"
#include "platform/folder_lock.h"
#include "platform/stop_signals.h"
#include "platform/supervised_child.h"

namespace rova::vop {

int compile_command(std::span<const std::string_view> args);
int pack_command(std::span<const std::string_view> args);

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryPrefix = "vop-run-";

// A private temporary folder that removes itself, locked while this command lives.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        if (error) return;
        // Folders of earlier runs that were killed before they could clean up.
        platform::remove_abandoned_folders(base, kTemporaryPrefix);
        std::string pattern = (base / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
        if (!mkdtemp(pattern.data())) return;
        m_path = pattern;
        auto locked = platform::FolderLock::take(m_path);
        if (locked) m_lock = locked.release_value();
    }
    ~TemporaryFolder() {
        std::error_code error;
        if (!m_path.empty()) fs::remove_all(m_path, error);
    }
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
    platform::FolderLock m_lock;
};

bool compile_into(const fs::path& source, const fs::path& image) {
    const std::string source_text = source.string();
    const std::string image_text = image.string();
    const std::string_view args[] = {source_text, "-o", image_text};
    return compile_command(args) == 0;
}

// The object and its family both take the run's identity.
bool pack_into(const fs::path& folder, const fs::path& package, const std::string& object_id) {
    const std::string folder_text = folder.string();
    const std::string package_text = package.string();
    const std::string_view args[] = {folder_text, "-o", package_text, "--object", object_id};
    return pack_command(args) == 0;
}

// Runs the engine and waits for it; its exit code, 1 when it could not run, 128 + the signal when a stop
// signal came before it started. The engine lives no longer than this command, and stop signals sent
// to this command reach the engine.
int run_engine(const std::vector<std::string>& words) {
    const std::string program = engine_program().string();
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::fflush(stdout);
    auto ended = platform::run_supervised(program, arguments);
    if (ended.is_error()) return fail("run: " + ended.error().message);
    const platform::ChildEnd& end = ended.value();
    if (!end.started) return 128 + end.signal;
    if (end.signal != 0) return fail("run: the engine ended by signal " + std::to_string(end.signal));
    return end.exit_code;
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

fs::path engine_program() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path("rovavudar") : self.parent_path() / "rovavudar";
}

std::vector<std::string> engine_words(const RunRequest& request, const fs::path& package) {
    std::vector<std::string> words;
    // The author running an object sees its script errors on standard error, unless a log is asked for.
    if (std::find(request.engine_options.begin(), request.engine_options.end(), "--log") ==
        request.engine_options.end()) {
        words.emplace_back("--log");
        words.emplace_back("-");
    }
    words.insert(words.end(), request.engine_options.begin(), request.engine_options.end());
    if (request.kind != TargetKind::Package) {
        words.push_back("--app-folder");
        words.push_back(object_folder(request).string());
    }
    words.push_back(package.string());
    if (!request.parameters.empty()) {
        words.push_back("--");
        words.insert(words.end(), request.parameters.begin(), request.parameters.end());
    }
    return words;
}

std::optional<fs::path> build_run_package(const RunRequest& request, const fs::path& temporary) {
    std::error_code error;
    const fs::path build = temporary / "object";
    fs::remove_all(build, error);
    fs::create_directory(build, error);
    if (error) {
        fail("run: cannot make a temporary folder: " + error.message());
        return std::nullopt;
    }
    const std::string stem = request.target.stem().string();
    const fs::path package = temporary / ((stem.empty() || stem == ".") ? "object.vop" : stem + ".vop");
    if (request.kind == TargetKind::Folder) {
        if (!prepare_folder(request.target, build)) return std::nullopt;
    } else if (!compile_into(request.target, build / "identity.zexe")) {
        return std::nullopt;
    }
    if (!pack_into(build, package, request.object_id)) return std::nullopt;
    return package;
}

int run_command(std::span<const std::string_view> args) {
    // Held until the engine runs: a stop signal before then ends this command through its clean-up.
    platform::block_stop_signals();
    std::string problem;
    std::optional<RunRequest> request = parse_run_arguments(args, problem);
    if (!request) return usage_error("run: " + problem);
    if (!settle_target(*request, problem)) return fail("run: " + problem);
    if (request->kind == TargetKind::Package) return run_engine(engine_words(*request, request->target));

    TemporaryFolder temporary;
    if (temporary.path().empty()) return fail("run: cannot make a temporary folder");
    if (request->watch) return watch_and_run(*request, temporary.path());
    const std::optional<fs::path> package = build_run_package(*request, temporary.path());
    if (!package) return 1;
    return run_engine(engine_words(*request, *package));
}

} // namespace rova::vop
