// The runtime folder lives where only its owner can enter, so nobody can plant files or links in it.
#include "platform/runtime_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace rova {

RuntimeEnvironment runtime_environment_from_process() {
    RuntimeEnvironment environment;
    if (const char* value = std::getenv("XDG_RUNTIME_DIR")) environment.xdg_runtime_dir = value;
    if (const char* value = std::getenv("TMPDIR")) environment.tmpdir = value;
    environment.uid = static_cast<unsigned>(geteuid());
    return environment;
}

std::filesystem::path runtime_folder_path(const RuntimeEnvironment& environment) {
    if (!environment.xdg_runtime_dir.empty() && environment.xdg_runtime_dir.front() == '/')
        return std::filesystem::path(environment.xdg_runtime_dir) / "vezezizid";
    std::filesystem::path base = environment.tmpdir.empty() ? "/tmp" : environment.tmpdir;
    return base / ("vezezizid-" + std::to_string(environment.uid));
}

Status make_private_folder(const std::filesystem::path& folder) {
    if (mkdir(folder.c_str(), 0700) == 0) return ok();
    if (errno != EEXIST) return Error{"cannot create " + folder.string() + ": " + std::strerror(errno)};
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0)
        return Error{"cannot inspect " + folder.string() + ": " + std::strerror(errno)};
    if (!S_ISDIR(info.st_mode)) return Error{folder.string() + " exists and is not a folder"};
    if (info.st_uid != geteuid()) return Error{folder.string() + " belongs to another user"};
    if ((info.st_mode & 077) != 0) return Error{folder.string() + " is open to other users"};
    return ok();
}

Result<std::filesystem::path> ensure_runtime_folder(const RuntimeEnvironment& environment) {
    std::filesystem::path folder = runtime_folder_path(environment);
    ROVA_TRY(make_private_folder(folder));
    return folder;
}

} // namespace rova
