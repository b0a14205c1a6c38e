/*
 * Turns a script's path into a system path. A drive letter is replaced by that drive's mount
 * point, and any other relative path is joined to the package's working folder.
 */
#include "services/system_path.h"

#include <cctype>

#include "platform/drives.h"
#include "services/script_path.h"

namespace rova {

std::string system_path(const Engine& engine, std::string_view text) {
    std::string path = path_from_script(text).string();
    if (path.empty()) return path;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        const char letter =
            path[0] >= 'a' && path[0] <= 'z' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
        for (const disk::Drive& drive : disk::current_drives()) {
            if (drive.letter != letter) continue;
            std::string rest = path.substr(2);
            if (!rest.starts_with('/')) rest.insert(0, "/");
            // With mount "/mnt/c", "C:x" gives "/mnt/c/x"; a root mount gives "/x", not "//x".
            return drive.mount_point == "/" ? rest : drive.mount_point + rest;
        }
        return path; // no such drive: a relative name the system will not find as meant
    }
    if (path[0] == '/' || engine.package.working_folder.empty()) return path;
    return engine.package.working_folder + path;
}

} // namespace rova
