// Helpers for the package tests: a scratch folder that removes itself, and whole-file reads and writes.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace rova::testing {

// ScratchFolder is a uniquely named folder under the system temp directory that is deleted with
// all its contents when the object dies. Copying is deleted, so no second object can remove the
// same folder.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rova-package-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX of the pattern buffer in place and creates the
        // folder, which is why pattern must be a writable string.
        m_path = mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // Giving the owner full rights first lets remove_all enter and delete folders a test made
        // unreadable. The error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

    // Creates a sub-folder and returns its path.
    std::filesystem::path folder(std::string_view name) const {
        std::filesystem::create_directories(m_path / name);
        return m_path / name;
    }

  private:
    std::filesystem::path m_path;
};

inline void write_file(const std::filesystem::path& file, std::string_view bytes) {
    // trunc empties an existing file, so it ends up holding exactly the given bytes. binary stops
    // newline translation.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Copying from the stream buffer up to the end iterator keeps every byte unchanged.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a folder, sorted.
inline std::string listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorting makes the text independent of directory order: entries b and a give "a b".
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

} // namespace rova::testing
