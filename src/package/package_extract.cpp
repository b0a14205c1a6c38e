// The reader: checks the whole member table against the file before it writes anything, then writes
// each selected member under a temporary name and renames it into place once it is complete.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "package/codec.h"
#include "package/package.h"
#include "package/package_header.h"
#include "package/package_names.h"
#include "platform/runtime_folder.h"

namespace rova::package {

namespace {

// Stored members are copied in pieces of this size; compressed members are expanded whole.
constexpr std::size_t kCopyBufferSize = 1 << 16;
constexpr std::uint8_t kStreamMarker = 0x1F;
constexpr std::size_t kStreamHeaderSize = 5;
// A coded symbol takes at least one bit and yields at most 15 bytes, so no honest stream expands to
// more than 16 bytes per stream byte; a larger stated length marks a damaged member.
constexpr std::uint64_t kLargestExpansion = 16;
// Below this many compressed bytes a second thread costs more than it saves.
constexpr std::uint64_t kParallelThreshold = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Scratch {
    std::vector<char> buffer = std::vector<char>(kCopyBufferSize);
    std::vector<std::uint8_t> content;
};

// Reads exactly `size` bytes at `offset`; positioned reads let two threads share one open package.
bool read_at(int fd, std::uint64_t offset, void* into, std::size_t size) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Expands one member's codec stream into `out`; returns a problem or "".
std::string write_expanded(std::FILE* out, const std::vector<std::uint8_t>& stream, std::string_view name) {
    if (stream.size() < kStreamHeaderSize || stream[0] != kStreamMarker)
        return "member " + std::string(name) + " is not a compressed stream";
    const std::uint64_t stated = (std::uint64_t{stream[1]} << 24) | (std::uint64_t{stream[2]} << 16) |
                                 (std::uint64_t{stream[3]} << 8) | stream[4];
    if (stated == 0) return {}; // an empty file
    if (stated > kLargestExpansion * (stream.size() - kStreamHeaderSize + 1))
        return "member " + std::string(name) + " is damaged";
    Result<std::vector<std::uint8_t>> expanded = codec::expand(stream);
    if (expanded.is_error() || expanded.value().size() < stated)
        return "member " + std::string(name) + " is damaged";
    if (std::fwrite(expanded.value().data(), 1, stated, out) != stated)
        return "cannot write " + std::string(name);
    return {};
}

std::string copy_member(int in, std::uint64_t offset, std::FILE* out, std::uint64_t size,
                        std::string_view stored_name, Scratch& scratch) {
    if (stored_name.ends_with(kCompressedSuffix)) {
        scratch.content.resize(size);
        if (!read_at(in, offset, scratch.content.data(), size))
            return "cannot read member " + std::string(stored_name);
        return write_expanded(out, scratch.content, stored_name);
    }
    while (size > 0) {
        const std::size_t chunk = size < scratch.buffer.size() ? size : scratch.buffer.size();
        if (!read_at(in, offset, scratch.buffer.data(), chunk))
            return "cannot read member " + std::string(stored_name);
        if (std::fwrite(scratch.buffer.data(), 1, chunk, out) != chunk)
            return "cannot write " + std::string(stored_name);
        offset += chunk;
        size -= chunk;
    }
    return {};
}

// One selected member: where its bytes lie, the temporary name it is written under and what went wrong.
struct MemberJob {
    const MemberEntry* member = nullptr;
    std::uint64_t offset = 0;
    std::filesystem::path temporary;
    std::string problem;
};

// Writes one member into the target folder; sets its problem when something went wrong.
void extract_member(int in, const std::filesystem::path& target, MemberJob& job, Scratch& scratch) {
    const MemberEntry& member = *job.member;
    const std::string_view disk_name = disk_name_of(member.name);
    if (!is_plain_file_name(member.name) || !is_plain_file_name(disk_name)) {
        job.problem = "member '" + member.name + "' has a name that would leave the target folder";
        return;
    }
    File out(std::fopen(job.temporary.c_str(), "wbx"));
    if (!out) {
        job.problem = "cannot create " + (target / disk_name).string();
        return;
    }
    std::string problem = copy_member(in, job.offset, out.get(), member.size, member.name, scratch);
    if (problem.empty() && std::fclose(out.release()) != 0)
        problem = "cannot write " + (target / disk_name).string();
    std::error_code error;
    if (problem.empty()) {
        // rename replaces a link of that name instead of writing through it.
        std::filesystem::rename(job.temporary, target / disk_name, error);
        if (error) problem = "cannot create " + (target / disk_name).string();
    }
    if (!problem.empty()) {
        out.reset();
        std::filesystem::remove(job.temporary, error);
    }
    job.problem = std::move(problem);
}

// Extracts the jobs, taking the next one from a shared counter, so two threads share the work.
void extract_jobs(int in, const std::filesystem::path& target, std::vector<MemberJob>& jobs,
                  std::atomic<std::size_t>& next) {
    Scratch scratch;
    for (std::size_t i = next++; i < jobs.size(); i = next++)
        extract_member(in, target, jobs[i], scratch);
}

// Expanding compressed members is what takes time; a second thread helps once there is enough of it.
bool worth_a_second_thread(const std::vector<MemberJob>& jobs) {
    std::uint64_t compressed = 0;
    for (const MemberJob& job : jobs)
        if (job.member->name.ends_with(kCompressedSuffix)) compressed += job.member->size;
    return jobs.size() > 1 && compressed >= kParallelThreshold;
}

ExtractOutcome failed(std::string problem) {
    return {false, std::move(problem)};
}

// Opens a package: only a regular file, since opening a pipe could block for ever.
File open_package(const std::filesystem::path& package) {
    std::error_code type_error;
    if (!std::filesystem::is_regular_file(package, type_error)) return nullptr;
    return File(std::fopen(package.c_str(), "rb"));
}

// Reads the header and the member table and checks every member against the file length, so nothing
// is written from a table that does not fit. `header_read` tells whether the header fields are valid
// even when the table is not. Returns a problem or "".
std::string read_table(std::FILE* in, PackageTable& table, bool& header_read) {
    header_read = false;
    if (std::fseek(in, 0, SEEK_END) != 0) return "cannot read the package";
    const long end = std::ftell(in);
    std::rewind(in);
    std::string header(kHeaderSize, '\0');
    if (end < 0 || std::fread(header.data(), 1, header.size(), in) != header.size())
        return "not a package: shorter than a package header";
    table.header = decode_header(header);
    header_read = true;

    Result<std::size_t> count = parse_member_count(table.header.count_text);
    if (count.is_error()) return count.error().message;
    std::string entries(kEntrySize * count.value(), '\0');
    if (std::fread(entries.data(), 1, entries.size(), in) != entries.size())
        return "the member table is cut short";
    Result<std::vector<MemberEntry>> members = decode_table(entries);
    if (members.is_error()) return members.error().message;
    table.members = members.release_value();
    table.data_start = kHeaderSize + entries.size();
    const std::uint64_t file_length = static_cast<std::uint64_t>(end);
    std::uint64_t offset = table.data_start;
    for (const MemberEntry& member : table.members) {
        if (offset > file_length || member.size > file_length - offset)
            return "member '" + member.name + "' runs past the end of the file";
        offset += member.size;
    }
    return {};
}

} // namespace

Result<PackageTable> read_package_table(const std::filesystem::path& package) {
    File in = open_package(package);
    if (!in) return Error{"cannot open " + package.string()};
    PackageTable table;
    bool header_read = false;
    if (std::string problem = read_table(in.get(), table, header_read); !problem.empty())
        return Error{std::move(problem)};
    return table;
}

ExtractOutcome extract_package(PackageState& state, const ExtractRequest& request) {
    // 1. The header into the current fields, then the member table, checked whole.
    File in = open_package(request.package);
    if (!in) return failed("cannot open " + request.package.string());
    PackageTable table;
    bool header_read = false;
    std::string problem = read_table(in.get(), table, header_read);
    if (header_read) {
        state.header = table.header.fields;
        state.last_read_family_id = table.header.family_id;
    }
    if (!problem.empty()) return failed(std::move(problem));
    const DecodedHeader& decoded = table.header;

    // 2. Instance registration (start-up only).
    if (request.register_instances) {
        if (state.runtime_folder.empty()) return failed("no runtime folder for the instance registrations");
        state.family_id = decoded.family_id;
        // An empty identifier would register under the engines' own name, and a family named like
        // its object under the object's: either way one engine would count twice.
        if (!state.header.object_id.empty()) {
            Result<InstanceRegistration> object = InstanceRegistration::enter(
                state.runtime_folder, std::string(kInstanceBaseName) + state.header.object_id);
            if (object.is_error()) return failed(object.error().message);
            state.object_instance = object.release_value();
        }
        if (!state.family_id.empty() && state.family_id != state.header.object_id) {
            Result<InstanceRegistration> family = InstanceRegistration::enter(
                state.runtime_folder, std::string(kInstanceBaseName) + state.family_id);
            if (family.is_error()) return failed(family.error().message);
            state.family_instance = family.release_value();
        }
    }

    // 3. The target folder.
    std::filesystem::path target = request.target;
    if (request.make_working_folder) {
        if (state.runtime_folder.empty()) return failed("no runtime folder for the working folder");
        target =
            state.runtime_folder / working_folder_name(state.header.object_id, random_token(state.random));
        Status made = make_private_folder(target);
        if (made.is_error()) return failed(made.error().message);
        state.working_folder_bare = target.string();
        state.working_folder = state.working_folder_bare + '/';
    } else if (target.empty()) {
        if (state.runtime_folder.empty()) return failed("no runtime folder to extract into");
        target = state.runtime_folder;
    }

    // 4. The selected members. Each is written under its own temporary name, so they may be written in
    //    any order; the first problem in table order is the one reported.
    const std::string filter = rewrite_extract_filter(request.filter);
    std::vector<MemberJob> jobs;
    jobs.reserve(table.members.size());
    std::uint64_t offset = table.data_start;
    for (const MemberEntry& member : table.members) {
        const std::uint64_t member_offset = offset;
        offset += member.size;
        if (!filter.empty() && filter.find(lower_ascii(member.name)) == std::string::npos) continue;
        std::string temporary_name = random_token(state.random);
        temporary_name.insert(0, 1, '.');
        temporary_name += ".part";
        jobs.push_back({&member, member_offset, target / temporary_name, {}});
    }
    const int fd = fileno(in.get());
    std::atomic<std::size_t> next{0};
    if (worth_a_second_thread(jobs)) {
        std::jthread helper([&] { extract_jobs(fd, target, jobs, next); });
        extract_jobs(fd, target, jobs, next);
    } else {
        extract_jobs(fd, target, jobs, next);
    }
    ExtractOutcome outcome{true, {}};
    for (MemberJob& job : jobs) {
        if (!job.problem.empty()) {
            outcome = failed(std::move(job.problem));
            break;
        }
    }
    return outcome;
}

TextResult read_package_header(const std::filesystem::path& package) {
    File in = open_package(package);
    if (!in) return std::nullopt;
    std::string header(kHeaderSize, '\0');
    if (std::fread(header.data(), 1, header.size(), in.get()) != header.size()) return std::nullopt;
    const DecodedHeader decoded = decode_header(header);
    std::string text;
    for (const std::string* field :
         {&decoded.fields.object_id, &decoded.fields.parent_id, &decoded.fields.short_text,
          &decoded.fields.long_text, &decoded.family_id}) {
        text += *field;
        text += kArraySeparator;
    }
    text += decoded.count_text;
    return text;
}

} // namespace rova::package
