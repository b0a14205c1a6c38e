// Script paths come from Windows-era objects, so a backslash is read as a separator.
#include "services/script_path.h"

#include <algorithm>

namespace rova {

std::filesystem::path path_from_script(std::string_view text) {
    std::string path(text);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string folder_text(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

} // namespace rova
