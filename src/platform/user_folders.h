// Where the user's folders are: the XDG base and user folders, read once from the process or built by a
// test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime_folder.h"

namespace rova {

struct FolderEnvironment {
    std::string home;
    std::string xdg_config_home; // empty or relative: $HOME/.config
    std::string xdg_data_home;   // empty or relative: $HOME/.local/share
    std::string xdg_cache_home;  // empty or relative: $HOME/.cache
    RuntimeEnvironment runtime;
};

FolderEnvironment folder_environment_from_process();

// The runtime folder's places for this process: a relative TMPDIR is taken from the current folder, and
// the fallback is `$XDG_CACHE_HOME/rovavudar/run` (or `<home>/.cache/rovavudar/run`).
RuntimeEnvironment runtime_environment_from_process();

// The user's home folder: `$HOME` when it is an absolute path, else the password database's entry of
// this user; empty when neither names one.
std::string home_folder_from_process();

// The folder that stands for the shell folder of that name (matched without regard to ASCII case),
// without a trailing separator; nothing when the name stands for no folder here.
std::optional<std::string> shell_folder(const FolderEnvironment& environment, std::string_view name);

// The value of one `XDG_<NAME>_DIR="…"` line of a user-dirs.dirs text, with `$HOME` expanded; nothing
// when the text has no such line.
std::optional<std::string> user_dir_from_text(std::string_view text, std::string_view variable,
                                              std::string_view home);

// The folder that holds installed programs, the system's program folder and the system's own folder.
inline constexpr std::string_view kProgramsFolder = "/opt";
inline constexpr std::string_view kSystemFolder = "/usr/bin";
inline constexpr std::string_view kWindowsFolder = "/usr";

} // namespace rova
