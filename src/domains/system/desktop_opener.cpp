#include "domains/system/desktop_opener.h"

#include <filesystem>
#include <system_error>

#include "domains/system/system_tables.h"
#include "services/command_line_words.h"

namespace rova {

namespace {

namespace fs = std::filesystem;

bool is_address(std::string_view target) {
    return target.find("://") != std::string_view::npos || target.starts_with("mailto:");
}

bool is_program(const fs::path& file) {
    std::error_code error;
    fs::file_status status = fs::status(file, error);
    if (error || !fs::is_regular_file(status)) return false;
    constexpr fs::perms kAnyExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return (status.permissions() & kAnyExecute) != fs::perms::none;
}

int started(bool ok) {
    return ok ? kOpenSucceeded : kOpenNoAssociation;
}

int hand_to_opener(ChildProcesses& processes, const std::string& target, const std::string& folder) {
    SpawnRequest request{std::string(kDesktopOpener), {std::string(kDesktopOpener), target}, folder};
    return started(processes.start_detached(request));
}

} // namespace

int open_with_desktop(ChildProcesses& processes, OpenVerb verb, std::string_view file,
                      std::string_view parameters, std::string_view folder_text) {
    std::string target(file);
    std::string folder = script_path(folder_text);
    if (target.empty()) return kOpenFileNotFound;
    if (is_address(target)) return hand_to_opener(processes, target, {});
    target = script_path(target);

    std::error_code error;
    if (!folder.empty() && !fs::is_directory(folder, error)) return kOpenPathNotFound;
    fs::path path = target;
    if (path.is_relative() && !folder.empty()) path = fs::path(folder) / path;
    if (!fs::exists(path, error)) {
        // A bare program name is looked up in PATH, as the shell call did for programs.
        if (verb != OpenVerb::Open || target.find('/') != std::string::npos) return kOpenFileNotFound;
        SpawnRequest request{target, split_command_line(parameters), folder};
        request.arguments.insert(request.arguments.begin(), target);
        return processes.start_detached(request) ? kOpenSucceeded : kOpenFileNotFound;
    }
    if (verb == OpenVerb::Open && is_program(path)) {
        SpawnRequest request{path.string(), split_command_line(parameters), folder};
        request.arguments.insert(request.arguments.begin(), path.string());
        return started(processes.start_detached(request));
    }
    // deliberate: the desktop's opener has no print verb, so a printed document is opened for the user.
    return hand_to_opener(processes, path.string(), folder);
}

} // namespace rova
