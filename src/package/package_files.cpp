// File helpers of the package code: sizes and the removal of a working folder.
#include <system_error>

#include "package/package.h"

namespace rova::package {

std::int64_t size_of_file_or_minus_one(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

std::uint64_t size_of_file(const std::filesystem::path& file) {
    const std::int64_t size = size_of_file_or_minus_one(file);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

void remove_working_folder(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path bare = folder.has_filename() ? folder : folder.parent_path();
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(bare, error))) return;
    // The engine runs inside its working folder; leave it before it goes.
    const std::filesystem::path current = std::filesystem::current_path(error);
    const std::filesystem::path canonical = std::filesystem::canonical(bare, error);
    if (!error) {
        auto [inside, rest] =
            std::mismatch(canonical.begin(), canonical.end(), current.begin(), current.end());
        if (inside == canonical.end()) std::filesystem::current_path("/", error);
    }
    // Scripts may have made sub-folders; remove_all takes those too and never follows a link.
    std::filesystem::remove_all(bare, error);
}

} // namespace rova::package
