// One input of the package fuzz target, shared with the test that replays the kept finds: the bytes are
// written as a package file, read, and extracted in the mode the marker byte (which readers ignore)
// picks. The check returns what went wrong, or "".
//
// Mode bits: 1 a filter, 2 a working folder in place of the target, 4 a second thread whenever two
// members are selected, 8 small pieces (1 + 3 * (mode >> 5) bytes), 16 one MiB of zeros after the
// input (a sparse tail, so members may declare large sizes without large inputs).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "package/codec.h"
#include "package/package.h"
#include "package/package_names.h"

namespace rova::fuzzing {

inline constexpr std::uint64_t kSparseTail = 1 << 20;

// A scratch folder under TMPDIR, removed with everything in it when the check ends.
class PackageScratch {
  public:
    PackageScratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rova-package-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_root = pattern;
    }
    ~PackageScratch() {
        std::error_code ignored;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ignored);
    }
    PackageScratch(const PackageScratch&) = delete;
    PackageScratch& operator=(const PackageScratch&) = delete;
    const std::filesystem::path& root() const { return m_root; }

  private:
    std::filesystem::path m_root;
};

inline std::string read_bytes(const std::filesystem::path& file, std::uint64_t offset, std::uint64_t size) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

// Only the package, the target folder and the runtime folder may exist in the scratch folder, and the
// target may hold only plain files with no temporary leftovers. Members are written under hidden
// temporary names (".<token>.part"); a member may itself be named anything.part.
inline std::string check_scratch(const std::filesystem::path& root) {
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name != "p.vop" && name != "out" && name != "run")
            return "file written outside the target: " + entry.path().string();
    }
    for (const auto& entry : std::filesystem::directory_iterator(root / "out")) {
        const std::string name = entry.path().filename().string();
        const bool leftover = name.size() > 6 && name[0] == '.' && entry.path().extension() == ".part";
        if (!entry.is_regular_file() || leftover)
            return "unexpected entry in the target: " + entry.path().string();
    }
    return {};
}

// After a successful extraction every selected member's file holds what the codec makes of its bytes
// in memory: streaming in pieces, on two threads, must not change a byte.
inline std::string check_members(const std::filesystem::path& package, const std::filesystem::path& target,
                                 const std::string& filter) {
    Result<package::PackageTable> table = package::read_package_table(package);
    if (table.is_error()) return "extracted, but the table reads as damaged: " + table.error().message;
    const std::string selection = package::rewrite_extract_filter(filter);
    std::uint64_t offset = table.value().data_start;
    for (const package::MemberEntry& member : table.value().members) {
        const std::uint64_t at = offset;
        offset += member.size;
        if (!selection.empty() && selection.find(package::lower_ascii(member.name)) == std::string::npos)
            continue;
        const std::string bytes = read_bytes(package, at, member.size);
        std::string expected = bytes;
        if (member.name.ends_with(package::kCompressedSuffix)) {
            const std::span<const std::uint8_t> stream(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                       bytes.size());
            const bool empty =
                bytes.size() >= 5 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0 && bytes[4] == 0;
            auto expanded = codec::expand(stream);
            if (!empty && expanded.is_error())
                return "member " + member.name + " was extracted from a damaged stream";
            expected = empty ? std::string() : std::string(expanded.value().begin(), expanded.value().end());
        }
        const std::filesystem::path file = target / package::disk_name_of(member.name);
        std::ifstream in(file, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        if (written != expected) return "member " + member.name + " differs from its bytes in the package";
    }
    return {};
}

inline std::string check_package_input(std::span<const std::uint8_t> data) {
    PackageScratch scratch;
    const std::filesystem::path& root = scratch.root();
    if (root.empty()) return {};
    const std::filesystem::path package = root / "p.vop";
    std::filesystem::create_directory(root / "out");
    std::filesystem::create_directory(root / "run", root);
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    const std::uint8_t mode = data.empty() ? 0 : data[0];
    {
        std::ofstream out(package, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    if (mode & 16) std::filesystem::resize_file(package, data.size() + kSparseTail);

    (void)package::read_package_header(package);
    (void)package::read_package_table(package);

    PackageState state;
    state.runtime_folder = root / "run";
    state.random.seed_with(1);
    package::ExtractRequest request{.package = package, .target = root / "out"};
    if (mode & 1) request.filter = "a.txt^^b.jpg";
    if (mode & 2) {
        request.target.clear();
        request.make_working_folder = true;
    }
    if (mode & 4) request.tuning.parallel_threshold = 0;
    if (mode & 8) request.tuning.piece_size = 1 + 3 * static_cast<std::size_t>(mode >> 5);
    const package::ExtractOutcome outcome = package::extract_package(state, request);

    if (!state.working_folder_bare.empty() &&
        std::filesystem::path(state.working_folder_bare).parent_path() != root / "run")
        return "working folder outside the runtime folder: " + state.working_folder_bare;
    if (std::string problem = check_scratch(root); !problem.empty()) return problem;
    if (outcome.done == !outcome.problem.empty()) return "the outcome and its problem disagree";
    if (!outcome.done) return {};
    return check_members(package,
                         (mode & 2) ? std::filesystem::path(state.working_folder_bare) : root / "out",
                         request.filter);
}

} // namespace rova::fuzzing
