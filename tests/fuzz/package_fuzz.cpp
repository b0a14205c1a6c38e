// Any bytes as a package file: reading and extracting must neither crash nor hang, and every file it
// writes must land inside the scratch folder. The marker byte, which readers ignore, picks the mode.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "package/package.h"

namespace {

[[noreturn]] void stop(const char* why, const std::filesystem::path& where) {
    std::fprintf(stderr, "package_fuzz: %s: %s\n", why, where.c_str());
    std::abort();
}

// Only the package, the target folder and the runtime folder may exist in the scratch folder, and the
// target may hold only plain files with no temporary leftovers.
void check_scratch(const std::filesystem::path& root) {
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name != "p.vop" && name != "out" && name != "run")
            stop("file written outside the target", entry.path());
    }
    // Members are written under hidden temporary names (".<token>.part"); a member may itself be named
    // anything.part.
    for (const auto& entry : std::filesystem::directory_iterator(root / "out")) {
        const std::string name = entry.path().filename().string();
        const bool leftover = name.size() > 6 && name[0] == '.' && entry.path().extension() == ".part";
        if (!entry.is_regular_file() || leftover) stop("unexpected entry in the target", entry.path());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string pattern = (std::filesystem::temp_directory_path() / "rova-package-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 0;
    const std::filesystem::path root = pattern;
    const std::filesystem::path package = root / "p.vop";
    std::filesystem::create_directory(root / "out");
    std::filesystem::create_directory(root / "run", root);
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    {
        std::ofstream out(package, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::uint8_t mode = size > 0 ? data[0] : 0;

    (void)rova::package::read_package_header(package);
    (void)rova::package::read_package_table(package);

    rova::PackageState state;
    state.runtime_folder = root / "run";
    state.random.seed_with(1);
    rova::package::ExtractRequest request{.package = package, .target = root / "out"};
    if (mode & 1) request.filter = "a.txt^^b.jpg";
    if (mode & 2) {
        request.target.clear();
        request.make_working_folder = true;
    }
    (void)rova::package::extract_package(state, request);
    check_scratch(root);
    if (!state.working_folder_bare.empty() &&
        std::filesystem::path(state.working_folder_bare).parent_path() != root / "run")
        stop("working folder outside the runtime folder", state.working_folder_bare);

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
