// The `path` domain: a file name joined to one of the folders a script needs. Folders are never cut to a
// length limit.
#include <filesystem>
#include <system_error>

#include "domains/domain_handlers.h"
#include "platform/runtime_folder.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// Any part of this text names a shell folder.
constexpr std::string_view kShellFolderWords =
    "desktop-favorites-programs-recent-startmenu-startup-cookies-history-personal";

std::string with_separator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The working folder; the current folder until start-up has made one.
std::string working_folder(const Engine& engine) {
    if (!engine.package.working_folder.empty()) return with_separator(engine.package.working_folder);
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string("./") : with_separator(current.string());
}

// The folder of the package file (the object's own folder when the author's tool runs it from a
// temporary package); the engine program's own folder while no package path is known.
std::string package_folder(const Engine& engine) {
    if (!engine.package.app_folder.empty()) return with_separator(engine.package.app_folder.string());
    std::filesystem::path package = engine.package.package_path;
    if (package.empty()) {
        std::error_code error;
        package = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) return working_folder(engine);
    }
    return with_separator(package.parent_path().string());
}

// The engine's temporary folder, created closed to other users when missing.
std::string temporary_folder(const Engine& engine) {
    std::filesystem::path folder = engine.package.runtime_folder;
    if (folder.empty()) folder = runtime_folder_path(engine.system.folders.runtime);
    (void)make_private_folder(folder); // a folder that cannot be made shows when the script uses the path
    return with_separator(folder.string());
}

// A shell folder, `/`, and the file; a name that stands for no folder gives `/` and the file.
std::string in_shell_folder(const Engine& engine, std::string_view name, std::string_view file) {
    return shell_folder(engine.system.folders, name).value_or(std::string()) + "/" + std::string(file);
}

std::string in_folder(std::string_view folder, std::string_view file) {
    return std::string(folder) + "/" + std::string(file);
}

} // namespace

TextResult path_domain(Engine& engine) {
    std::string_view word = engine.keyword(2);
    std::string_view file = engine.argument(1);
    if (word == "rsc") return working_folder(engine) + std::string(file);
    if (word == "temp") return temporary_folder(engine) + std::string(file);
    if (word == "app") return package_folder(engine) + std::string(file);
    if (word == "startmenu") return in_shell_folder(engine, "start menu", file);
    if (word == "other") return in_shell_folder(engine, engine.argument(1), engine.argument(2));
    if (kShellFolderWords.find(word) != std::string_view::npos) return in_shell_folder(engine, word, file);
    if (word == "programfiles") return in_folder(kProgramsFolder, file);
    if (word == "system") return in_folder(kSystemFolder, file);
    if (word == "windows") return in_folder(kWindowsFolder, file);
    return unknown_command(engine);
}

} // namespace rova
