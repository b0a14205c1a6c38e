// The per-user runtime folder that holds working folders and instance registrations.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"

namespace rova {

// Where the runtime folder goes; read from the process once (platform/user_folders.h), or built by a
// test.
struct RuntimeEnvironment {
    std::string xdg_runtime_dir; // empty or relative: not used
    std::string tmpdir;          // empty or relative: /tmp (the process's form is made absolute)
    unsigned uid = 0;
    // A folder in the user's own tree, for when the one in the shared temporary folder cannot be ours
    // (somebody else made it first); empty: none.
    std::string fallback_folder{};
};

// `$XDG_RUNTIME_DIR/vezezizid` when that variable names an absolute folder, else
// `${TMPDIR:-/tmp}/vezezizid-<uid>`. Nothing is created.
std::filesystem::path runtime_folder_path(const RuntimeEnvironment& environment);

// Creates the runtime folder with mode 0700 when missing and checks that it is ours. When it cannot be
// ours, the fallback folder (and its parents) is made instead, and `fallback_reason` (when given) says
// why. The error names what is wrong with both.
Result<std::filesystem::path> ensure_runtime_folder(const RuntimeEnvironment& environment,
                                                    std::string* fallback_reason = nullptr);

// Creates one folder level with mode 0700. A folder that already exists is accepted only when it is a
// real folder (not a link), owned by this user and closed to everyone else.
Status make_private_folder(const std::filesystem::path& folder);

} // namespace rova
