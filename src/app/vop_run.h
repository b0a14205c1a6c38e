// `vop run`: what the author asked for, how the package is built from it, and the engine it starts.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rova::vop {

enum class TargetKind { Source, Folder, Package };

struct RunRequest {
    std::filesystem::path target;
    TargetKind kind = TargetKind::Source;
    std::string object_id;                   // the identity the object runs under (none for a package)
    std::vector<std::string> engine_options; // passed to the engine before the package
    std::vector<std::string> parameters;     // the words after --, passed to the object
    bool watch = false;
};

// Reads `vop run`'s words. On a problem: none, and `problem` says which word was not taken.
std::optional<RunRequest> parse_run_arguments(std::span<const std::string_view> args, std::string& problem);
// Finds what kind of target the request names and gives a source or folder its identity; false with
// `problem` when it names nothing runnable.
bool settle_target(RunRequest& request, std::string& problem);

// A stable identifier for an object run from this source file or folder: the start of its name and a
// short sum of its absolute path, at most 10 bytes (it is the family too), so two folders of one name
// stay apart.
std::string derived_object_id(const std::filesystem::path& target);

// The folder path.app names while the object runs from a temporary package: the source's own.
std::filesystem::path object_folder(const RunRequest& request);

// Builds the package for a source or folder target inside `temporary`; the package path, or none after
// a message.
std::optional<std::filesystem::path> build_run_package(const RunRequest& request,
                                                       const std::filesystem::path& temporary);

// The engine beside this program, and the words it is started with.
std::filesystem::path engine_program();
std::vector<std::string> engine_words(const RunRequest& request, const std::filesystem::path& package);

// Runs the object and starts it again, rebuilt in `temporary`, each time a file of its folder changes.
int watch_and_run(const RunRequest& request, const std::filesystem::path& temporary);

} // namespace rova::vop
