// Building, extracting and inspecting packages, and the working folder's clean-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/text.h"
#include "package/package_format.h"
#include "package/package_header.h"
#include "package/package_state.h"

namespace rova::package {

struct BuildRequest {
    std::filesystem::path folder{};
    std::filesystem::path package{};
    std::string filter{};         // names, by convention joined by "^^"; empty selects every file
    bool include_sources = false; // pack ".z" files too
    std::string family_id{};      // written to the header; the other fields come from the current header
};

struct BuildOutcome {
    int code = kBuildDone; // the result code scripts see (BuildCode)
    std::string detail;    // what went wrong, for a person; empty when done
};

// Packs the folder's files into the package (the generator names its temporary file). The package
// appears only when the build is done; a failed build leaves an existing package and the source folder
// as they were. Files are compressed in pieces as they are read. Never throws.
BuildOutcome build_package(PackageState& state, const BuildRequest& request);

// How extraction shares out its work. Tests and the fuzz harness make both small, to reach the second
// thread and the piece boundaries with small packages.
struct ExtractTuning {
    // Below this many compressed bytes a second thread costs more than it saves.
    std::uint64_t parallel_threshold = 64 * 1024;
    // Members are read from the package in pieces of this many bytes (1 to 64 KiB), one buffer per thread.
    std::size_t piece_size = 64 * 1024;
};

struct ExtractRequest {
    std::filesystem::path package{};
    std::filesystem::path target{}; // empty: the working folder when made, else the runtime folder
    bool make_working_folder = false;
    std::string filter{}; // empty: every member
    bool register_instances = false;
    ExtractTuning tuning{};
};

struct ExtractOutcome {
    bool done = false;
    std::string problem; // the first thing that went wrong; empty when done
    int result() const { return done ? 1 : 0; }
};

// Unpacks the selected members into the target folder and reads the header into the current fields.
// A member is never written outside the target folder, and never left half-written under its name.
// Members are streamed from the package into their files, so memory does not grow with their size.
// Never throws: running out of memory or a file-system exception is a problem like any other, and the
// member being written is removed.
ExtractOutcome extract_package(PackageState& state, const ExtractRequest& request);

// A package's header and member table, every member checked to lie within the file and to have a
// file name of its own (no two members land on the same file).
struct PackageTable {
    DecodedHeader header;
    std::vector<MemberEntry> members;
    std::uint64_t data_start = 0; // where the first member's bytes begin
};
Result<PackageTable> read_package_table(const std::filesystem::path& package);

// Object id, parent id, short text, long text, family id and the raw count field joined by "^^";
// no text when the file cannot be read or holds no whole header.
TextResult read_package_header(const std::filesystem::path& package);

// Deletes the folder and everything in it (links are removed, never followed). When the process's
// current folder lies inside, it moves to "/" first.
void remove_working_folder(const std::filesystem::path& folder);

// The file's size in bytes, 0 (or -1 for the second form) when it cannot be read.
std::uint64_t size_of_file(const std::filesystem::path& file);
std::int64_t size_of_file_or_minus_one(const std::filesystem::path& file);

// A new 16-character token: 2 digits, 4 capitals, 4 digits, 4 capitals, 2 digits.
std::string random_token(RandomGenerator& random);

// Lower-cases the filter, turns each "^^" into "__^^" and appends "__", so that naming b.wav also
// selects the stored member b.wav__. An empty filter stays empty (everything selected).
std::string rewrite_extract_filter(std::string_view filter);

// The extension from the last dot, lower-cased, with the dot; empty without a dot.
std::string lower_extension(std::string_view file_name);

// True when the builder stores the file as is rather than compressing it.
bool is_stored_uncompressed(std::string_view file_name);

} // namespace rova::package
