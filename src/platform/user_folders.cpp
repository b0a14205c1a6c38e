/*
 * Works out where the user's folders are from a FolderEnvironment, which is gathered once from the
 * process environment and password database or built by a test. shell_folder looks a folded name
 * up in a fixed table and builds the path from one of four bases. The first base is an entry of
 * user-dirs.dirs, parsed by user_dir_from_text. The other three are the config, data and cache
 * bases, each taken from its XDG variable when that is absolute and from a folder under home
 * otherwise.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/settings_store.h"

namespace rova {

namespace {

// A password database entry never needs more room than this.
constexpr std::size_t kLargestPasswordEntry = 1 << 20;

std::string from_env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// A configured path counts only when it is absolute; an empty or relative one falls back below
// home. For example, an XDG_DATA_HOME of "data" with home "/home/u" and fallback ".local/share"
// gives "/home/u/.local/share".
std::string base_folder(std::string_view configured, const std::string& home, std::string_view fallback) {
    if (!configured.empty() && configured.front() == '/') return std::string(configured);
    return home + "/" + std::string(fallback);
}

// A user folder from `$XDG_CONFIG_HOME/user-dirs.dirs`, else `$HOME/<fallback>`.
std::string user_dir(const FolderEnvironment& environment, std::string_view variable,
                     std::string_view fallback) {
    // user-dirs.dirs is looked for under the config base, so a relative XDG_CONFIG_HOME is ignored
    // here too. A missing file, or a missing or invalid entry, leaves the home fallback.
    std::ifstream file(base_folder(environment.xdg_config_home, environment.home, ".config") +
                       "/user-dirs.dirs");
    if (file) {
        std::stringstream text;
        text << file.rdbuf();
        if (auto found = user_dir_from_text(text.str(), variable, environment.home)) return *found;
    }
    return environment.home + "/" + std::string(fallback);
}

enum class Base { UserDir, Config, Data, Cache };

struct ShellFolderEntry {
    std::string_view name; // the shell folder's value name, lower case
    Base base;
    std::string_view variable; // the user-dirs variable, for Base::UserDir
    std::string_view below;    // the folder under the base (or the user folder's fallback under $HOME)
};

// The shell folders and where they point here.
constexpr ShellFolderEntry kShellFolders[] = {
    {"desktop", Base::UserDir, "XDG_DESKTOP_DIR", "Desktop"},
    {"personal", Base::UserDir, "XDG_DOCUMENTS_DIR", "Documents"},
    {"my pictures", Base::UserDir, "XDG_PICTURES_DIR", "Pictures"},
    {"my music", Base::UserDir, "XDG_MUSIC_DIR", "Music"},
    {"my video", Base::UserDir, "XDG_VIDEOS_DIR", "Videos"},
    {"templates", Base::UserDir, "XDG_TEMPLATES_DIR", "Templates"},
    {"start menu", Base::Data, "", "applications"},
    {"programs", Base::Data, "", "applications"},
    {"startup", Base::Config, "", "autostart"},
    {"appdata", Base::Config, "", ""},
    {"local appdata", Base::Data, "", ""},
    {"fonts", Base::Data, "", "fonts"},
    {"recent", Base::Data, "", "recent"},
    {"favorites", Base::Data, "", "favorites"},
    {"sendto", Base::Data, "", "sendto"},
    {"nethood", Base::Data, "", "nethood"},
    {"printhood", Base::Data, "", "printhood"},
    {"cookies", Base::Cache, "", "cookies"},
    {"history", Base::Cache, "", "history"},
    {"cache", Base::Cache, "", ""},
};

// An empty `below` gives the base itself, which is how appdata, local appdata and cache map to a
// bare base folder with no trailing separator.
std::string joined(std::string base, std::string_view below) {
    if (!below.empty()) base += "/" + std::string(below);
    return base;
}

} // namespace

FolderEnvironment folder_environment_from_process() {
    FolderEnvironment environment;
    environment.home = home_folder_from_process();
    environment.xdg_config_home = from_env("XDG_CONFIG_HOME");
    environment.xdg_data_home = from_env("XDG_DATA_HOME");
    environment.xdg_cache_home = from_env("XDG_CACHE_HOME");
    environment.runtime = runtime_environment_from_process();
    return environment;
}

RuntimeEnvironment runtime_environment_from_process() {
    RuntimeEnvironment environment;
    environment.xdg_runtime_dir = from_env("XDG_RUNTIME_DIR");
    environment.tmpdir = from_env("TMPDIR");
    // A relative TMPDIR is resolved against the current folder and normalized; if that fails,
    // TMPDIR is dropped as if it were unset.
    if (!environment.tmpdir.empty() && environment.tmpdir.front() != '/') {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(environment.tmpdir, error);
        environment.tmpdir = error ? std::string() : absolute.lexically_normal().string();
    }
    environment.uid = static_cast<unsigned>(geteuid());
    const std::string home = home_folder_from_process();
    // The fallback stays empty when there is neither a home folder nor an absolute XDG_CACHE_HOME.
    // With XDG_CACHE_HOME unset and home /home/u, it is /home/u/.cache/rovavudar/run.
    if (!home.empty() || is_absolute(from_env("XDG_CACHE_HOME")))
        environment.fallback_folder =
            base_folder(from_env("XDG_CACHE_HOME"), home, ".cache") + "/rovavudar/run";
    return environment;
}

std::string home_folder_from_process() {
    std::string home = from_env("HOME");
    if (!home.empty() && home.front() == '/') return home;
    // The buffer starts at the size sysconf suggests, or 16384 when it gives none. It doubles on
    // each ERANGE (32768, 65536, …) and stops retrying once it reaches kLargestPasswordEntry,
    // returning empty if the entry still does not fit.
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int failure = 0;
    while ((failure = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kLargestPasswordEntry)
        buffer.resize(buffer.size() * 2);
    if (failure != 0 || found == nullptr || found->pw_dir == nullptr) return {};
    home = found->pw_dir;
    // A relative or empty pw_dir is rejected, just like a relative HOME.
    return !home.empty() && home.front() == '/' ? home : std::string();
}

std::optional<std::string> user_dir_from_text(std::string_view text, std::string_view variable,
                                              std::string_view home) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // A line counts only when the variable is followed directly by =" and the line ends in a
        // quote, so XDG_MUSIC_DIR2=… never matches XDG_MUSIC_DIR. The first valid line wins, and
        // invalid ones are passed over.
        if (line.substr(0, variable.size()) != variable) continue;
        line.remove_prefix(variable.size());
        if (line.substr(0, 2) != "=\"" || line.size() < 3 || line.back() != '"') continue;
        std::string_view value = line.substr(2, line.size() - 3);
        std::string out;
        // Only a leading $HOME is expanded. With home /home/u, "$HOME/Music/" becomes
        // "/home/u/Music" once trailing separators are stripped; a lone "/" is kept.
        if (value.substr(0, 5) == "$HOME") {
            out = std::string(home);
            value.remove_prefix(5);
        } else if (value.empty() || value.front() != '/') {
            continue; // only absolute paths and paths below $HOME are valid
        }
        out += value;
        while (out.size() > 1 && out.back() == '/')
            out.pop_back();
        return out;
    }
    return std::nullopt;
}

std::optional<std::string> shell_folder(const FolderEnvironment& environment, std::string_view name) {
    // Table names are lower case, so the name is folded before comparing; a name not in the table
    // gives nothing.
    std::string wanted = folded_name(name);
    for (const ShellFolderEntry& entry : kShellFolders) {
        if (entry.name != wanted) continue;
        switch (entry.base) {
        case Base::UserDir:
            return user_dir(environment, entry.variable, entry.below);
        case Base::Config:
            return joined(base_folder(environment.xdg_config_home, environment.home, ".config"), entry.below);
        case Base::Data:
            return joined(base_folder(environment.xdg_data_home, environment.home, ".local/share"),
                          entry.below);
        case Base::Cache:
            return joined(base_folder(environment.xdg_cache_home, environment.home, ".cache"), entry.below);
        }
    }
    return std::nullopt;
}

} // namespace rova
