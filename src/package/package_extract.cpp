// The reader: checks the whole member table against the file before it writes anything, then streams
// each selected member into a temporary file and renames it into place once it is complete.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "package/codec_stream.h"
#include "package/package.h"
#include "package/package_header.h"
#include "package/package_names.h"
#include "platform/read_only_file.h"
#include "platform/runtime_folder.h"

namespace rova::package {

namespace {

constexpr std::size_t kLargestPiece = 64 * 1024;
constexpr std::uint8_t kStreamMarker = 0x1F;
constexpr std::size_t kStreamHeaderSize = 5;
// A coded symbol takes at least one bit and yields at most 15 bytes, so no honest stream expands to
// more than 16 bytes per stream byte; a larger stated length marks a damaged member.
constexpr std::uint64_t kLargestExpansion = 16;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A member's bytes in pieces, read at its place in the package only when the consumer asks for them:
// nothing past the member, and no more of it than the consumer takes (plus one piece).
class MemberSource final : public codec::ByteSource {
  public:
    MemberSource(const platform::ReadOnlyFile& package, std::uint64_t offset, std::uint64_t size,
                 std::span<std::uint8_t> buffer)
        : m_package(package), m_offset(offset), m_left(size), m_buffer(buffer) {}

    std::span<const std::uint8_t> next_piece() override {
        if (m_left == 0 || m_failed) return {};
        const std::size_t wanted =
            m_left < m_buffer.size() ? static_cast<std::size_t>(m_left) : m_buffer.size();
        const std::int64_t got = m_package.read_some(m_offset, m_buffer.first(wanted));
        if (got <= 0) {
            m_failed = true; // a read error, or the file became shorter than its table says
            return {};
        }
        m_offset += static_cast<std::uint64_t>(got);
        m_left -= static_cast<std::uint64_t>(got);
        return m_buffer.first(static_cast<std::size_t>(got));
    }
    bool failed() const override { return m_failed; }

  private:
    const platform::ReadOnlyFile& m_package;
    std::uint64_t m_offset;
    std::uint64_t m_left;
    std::span<std::uint8_t> m_buffer;
    bool m_failed = false;
};

// One selected member: where its bytes lie, the temporary name it is written under and how it ended.
struct MemberJob {
    enum class Abort { None, OutOfMemory, Exception };
    const MemberEntry* member = nullptr;
    std::uint64_t offset = 0;
    std::filesystem::path temporary{};
    bool created = false; // the temporary file is ours to remove
    std::string problem{};
    Abort abort = Abort::None; // set without allocating, so that it works when memory has run out
};

std::string copy_stored(MemberSource& source, std::FILE* out, const std::string& name) {
    for (auto piece = source.next_piece(); !piece.empty(); piece = source.next_piece()) {
        if (std::fwrite(piece.data(), 1, piece.size(), out) != piece.size()) return "cannot write " + name;
    }
    if (source.failed()) return "cannot read member " + name;
    return {};
}

// Expands a compressed member into `out`. Its stream header is checked first, so a stated length that
// the member's bytes cannot produce is refused before anything is written.
std::string expand_compressed(const platform::ReadOnlyFile& in, const MemberJob& job, std::FILE* out,
                              std::span<std::uint8_t> buffer) {
    const MemberEntry& member = *job.member;
    std::uint8_t header[kStreamHeaderSize];
    if (member.size < kStreamHeaderSize) return "member " + member.name + " is not a compressed stream";
    if (!in.read_exactly(job.offset, header)) return "cannot read member " + member.name;
    if (header[0] != kStreamMarker) return "member " + member.name + " is not a compressed stream";
    const std::uint64_t stated = (std::uint64_t{header[1]} << 24) | (std::uint64_t{header[2]} << 16) |
                                 (std::uint64_t{header[3]} << 8) | header[4];
    if (stated == 0) return {}; // an empty file
    if (stated > kLargestExpansion * (member.size - kStreamHeaderSize + 1))
        return "member " + member.name + " is damaged";

    MemberSource source(in, job.offset, member.size, buffer);
    codec::FileSink sink(out);
    const Status expanded = codec::expand_stream(source, sink);
    if (expanded.is_error()) {
        switch (expanded.error().code) {
        case codec::kStreamUnreadable:
            return "cannot read member " + member.name;
        case codec::kStreamUnwritable:
            return "cannot write " + member.name;
        default:
            return "member " + member.name + " is damaged";
        }
    }
    return {};
}

// Streams one member into its temporary file and renames that into place; returns a problem or "".
std::string write_member(const platform::ReadOnlyFile& in, const std::filesystem::path& target,
                         MemberJob& job, std::span<std::uint8_t> buffer) {
    const MemberEntry& member = *job.member;
    const std::string_view disk_name = disk_name_of(member.name);
    if (!is_plain_file_name(member.name) || !is_plain_file_name(disk_name))
        return "member '" + member.name + "' has a name that would leave the target folder";
    const std::filesystem::path destination = target / disk_name;
    File out(std::fopen(job.temporary.c_str(), "wbx"));
    if (!out) return "cannot create " + destination.string();
    job.created = true;
    std::string problem;
    if (member.name.ends_with(kCompressedSuffix)) {
        problem = expand_compressed(in, job, out.get(), buffer);
    } else {
        MemberSource source(in, job.offset, member.size, buffer);
        problem = copy_stored(source, out.get(), member.name);
    }
    if (!problem.empty()) return problem;
    if (std::fclose(out.release()) != 0) return "cannot write " + destination.string();
    // rename replaces a link of that name instead of writing through it.
    std::error_code error;
    std::filesystem::rename(job.temporary, destination, error);
    if (error) return "cannot create " + destination.string();
    job.created = false;
    return {};
}

// Writes one member; whatever goes wrong, even running out of memory, ends in the job and takes the
// temporary file away. Nothing escapes, since this also runs on the helper thread.
void extract_member(const platform::ReadOnlyFile& in, const std::filesystem::path& target, MemberJob& job,
                    std::span<std::uint8_t> buffer) noexcept {
    try {
        job.problem = write_member(in, target, job, buffer);
    } catch (const std::bad_alloc&) {
        job.abort = MemberJob::Abort::OutOfMemory;
    } catch (...) {
        job.abort = MemberJob::Abort::Exception;
    }
    if (job.created && (!job.problem.empty() || job.abort != MemberJob::Abort::None)) {
        std::error_code ignored;
        std::filesystem::remove(job.temporary, ignored);
    }
}

// Extracts the jobs, taking the next one from a shared counter, so two threads share the work. Each
// thread reads through its own buffer.
void extract_jobs(const platform::ReadOnlyFile& in, const std::filesystem::path& target,
                  std::vector<MemberJob>& jobs, std::atomic<std::size_t>& next,
                  std::span<std::uint8_t> buffer) noexcept {
    for (std::size_t i = next++; i < jobs.size(); i = next++)
        extract_member(in, target, jobs[i], buffer);
}

// Expanding compressed members is what takes time; a second thread helps once there is enough of it.
bool worth_a_second_thread(const std::vector<MemberJob>& jobs, std::uint64_t threshold) {
    std::uint64_t compressed = 0;
    for (const MemberJob& job : jobs)
        if (job.member->name.ends_with(kCompressedSuffix)) compressed += job.member->size;
    return jobs.size() > 1 && compressed >= threshold;
}

// The first problem in table order, so that the report does not depend on thread timing.
std::string first_problem(const std::vector<MemberJob>& jobs) {
    for (const MemberJob& job : jobs) {
        switch (job.abort) {
        case MemberJob::Abort::OutOfMemory:
            return "not enough memory to extract member '" + job.member->name + "'";
        case MemberJob::Abort::Exception:
            return "cannot extract member '" + job.member->name + "'";
        case MemberJob::Abort::None:
            if (!job.problem.empty()) return job.problem;
        }
    }
    return {};
}

ExtractOutcome failed(std::string problem) {
    return {false, std::move(problem)};
}

std::span<std::uint8_t> as_bytes(std::string& text) {
    return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

// Two members that land on one file would leave whichever the slower thread wrote: such a table is
// refused whole. Returns a problem or "".
std::string shared_file_name(const std::vector<MemberEntry>& members) {
    std::vector<std::string_view> names;
    names.reserve(members.size());
    for (const MemberEntry& member : members)
        names.push_back(disk_name_of(member.name));
    std::sort(names.begin(), names.end());
    const auto same = std::adjacent_find(names.begin(), names.end());
    if (same == names.end()) return {};
    return "two members are written to the same file '" + std::string(*same) + "'";
}

// Reads the header and the member table and checks every member against the file length, so nothing
// is written from a table that does not fit. `header_read` tells whether the header fields are valid
// even when the table is not. Returns a problem or "".
std::string read_table(const platform::ReadOnlyFile& in, PackageTable& table, bool& header_read) {
    header_read = false;
    const std::uint64_t file_length = in.size();
    std::string header(kHeaderSize, '\0');
    if (!in.read_exactly(0, as_bytes(header))) return "not a package: shorter than a package header";
    table.header = decode_header(header);
    header_read = true;

    Result<std::size_t> count = parse_member_count(table.header.count_text);
    if (count.is_error()) return count.error().message;
    std::string entries(kEntrySize * count.value(), '\0');
    if (!in.read_exactly(kHeaderSize, as_bytes(entries))) return "the member table is cut short";
    Result<std::vector<MemberEntry>> members = decode_table(entries);
    if (members.is_error()) return members.error().message;
    table.members = members.release_value();
    table.data_start = kHeaderSize + entries.size();
    std::uint64_t offset = table.data_start;
    for (const MemberEntry& member : table.members) {
        if (offset > file_length || member.size > file_length - offset)
            return "member '" + member.name + "' runs past the end of the file";
        offset += member.size;
    }
    return shared_file_name(table.members);
}

ExtractOutcome extract_unguarded(PackageState& state, const ExtractRequest& request) {
    // 1. The header into the current fields, then the member table, checked whole.
    Result<platform::ReadOnlyFile> opened = platform::ReadOnlyFile::open(request.package);
    if (opened.is_error()) return failed("cannot open " + request.package.string());
    const platform::ReadOnlyFile& in = opened.value();
    PackageTable table;
    bool header_read = false;
    std::string problem = read_table(in, table, header_read);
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
        jobs.push_back({.member = &member, .offset = member_offset, .temporary = target / temporary_name});
    }
    const std::size_t piece_size = std::clamp<std::size_t>(request.tuning.piece_size, 1, kLargestPiece);
    std::vector<std::uint8_t> buffer(piece_size);
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::uint8_t> helper_buffer;
        std::optional<std::jthread> helper;
        if (worth_a_second_thread(jobs, request.tuning.parallel_threshold)) {
            helper_buffer.resize(piece_size);
            try {
                helper.emplace([&] { extract_jobs(in, target, jobs, next, helper_buffer); });
            } catch (const std::exception&) {
                // No thread to be had: this one does all the work.
            }
        }
        extract_jobs(in, target, jobs, next, buffer);
    } // the helper has finished here
    if (std::string problem = first_problem(jobs); !problem.empty()) return failed(std::move(problem));
    return {true, {}};
}

} // namespace

Result<PackageTable> read_package_table(const std::filesystem::path& package) {
    Result<platform::ReadOnlyFile> in = platform::ReadOnlyFile::open(package);
    if (in.is_error()) return Error{"cannot open " + package.string()};
    PackageTable table;
    bool header_read = false;
    if (std::string problem = read_table(in.value(), table, header_read); !problem.empty())
        return Error{std::move(problem)};
    return table;
}

ExtractOutcome extract_package(PackageState& state, const ExtractRequest& request) {
    try {
        return extract_unguarded(state, request);
    } catch (const std::bad_alloc&) {
        return failed("not enough memory to extract " + request.package.string());
    } catch (const std::exception& error) {
        return failed("cannot extract " + request.package.string() + ": " + error.what());
    }
}

TextResult read_package_header(const std::filesystem::path& package) {
    Result<platform::ReadOnlyFile> in = platform::ReadOnlyFile::open(package);
    if (in.is_error()) return std::nullopt;
    std::string header(kHeaderSize, '\0');
    if (!in.value().read_exactly(0, as_bytes(header))) return std::nullopt;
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
