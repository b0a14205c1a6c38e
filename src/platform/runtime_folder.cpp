// The runtime folder lives where only its owner can enter, so nobody can plant files or links in it.
#include "platform/runtime_folder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace rova {

std::filesystem::path runtime_folder_path(const RuntimeEnvironment& environment) {
    // XDG_RUNTIME_DIR is used only when it is absolute; the shared fallback puts the uid in the
    // name so that users do not collide, e.g. uid 1000 with no TMPDIR gives /tmp/vezezizid-1000.
    if (!environment.xdg_runtime_dir.empty() && environment.xdg_runtime_dir.front() == '/')
        return std::filesystem::path(environment.xdg_runtime_dir) / "vezezizid";
    // Relative, it would name another folder once the engine enters its working folder.
    const bool absolute = !environment.tmpdir.empty() && environment.tmpdir.front() == '/';
    // A relative or empty TMPDIR is replaced by /tmp.
    std::filesystem::path base = absolute ? environment.tmpdir : "/tmp";
    return base / ("vezezizid-" + std::to_string(environment.uid));
}

Status make_private_folder(const std::filesystem::path& folder) {
    // A successful mkdir means the folder is new and ours, with a mode no wider than 0700 after
    // the umask.
    if (mkdir(folder.c_str(), 0700) == 0) return ok();
    if (errno != EEXIST) return Error{"cannot create " + folder.string() + ": " + std::strerror(errno)};
    struct stat info {};
    // lstat does not follow a link, so a link at this path reports as not a folder and is refused
    // below.
    if (lstat(folder.c_str(), &info) != 0)
        return Error{"cannot inspect " + folder.string() + ": " + std::strerror(errno)};
    if (!S_ISDIR(info.st_mode)) return Error{folder.string() + " exists and is not a folder"};
    if (info.st_uid != geteuid()) return Error{folder.string() + " belongs to another user"};
    // Any group or other bit is refused, e.g. mode 0750.
    if ((info.st_mode & 077) != 0) return Error{folder.string() + " is open to other users"};
    return ok();
}

Result<std::filesystem::path> ensure_runtime_folder(const RuntimeEnvironment& environment,
                                                    std::string* fallback_reason) {
    const std::filesystem::path folder = runtime_folder_path(environment);
    const Status made = make_private_folder(folder);
    if (!made.is_error()) return folder;
    // Without an absolute fallback, the first error is returned as it is.
    if (environment.fallback_folder.empty() || environment.fallback_folder.front() != '/')
        return made.error();

    const std::filesystem::path fallback = environment.fallback_folder;
    std::error_code ignored;
    // Parent creation errors are ignored, because make_private_folder reports any failure that
    // matters.
    std::filesystem::create_directories(fallback.parent_path(), ignored);
    const Status made_fallback = make_private_folder(fallback);
    // Both reasons are joined, so the error names what is wrong with each folder.
    if (made_fallback.is_error()) return Error{made.error().message + "; " + made_fallback.error().message};
    // The reason is set only when the fallback succeeded.
    if (fallback_reason) *fallback_reason = made.error().message;
    return fallback;
}

} // namespace rova
