// The reader: checks the whole member table against the file before it writes anything, then writes
// each selected member under a temporary name and renames it into place once it is complete.
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "core/codec.h"
#include "core/package.h"
#include "core/package_header.h"
#include "core/package_names.h"
#include "core/runtime_folder.h"

namespace rova::package {

namespace {

constexpr std::size_t kCopyBufferSize = 1 << 20;
constexpr std::uint8_t kStreamMarker = 0x1F;
constexpr std::size_t kStreamHeaderSize = 5;
// A coded symbol takes at least one bit and yields at most 15 bytes, so no honest stream expands to
// more than 16 bytes per stream byte; a larger stated length marks a damaged member.
constexpr std::uint64_t kLargestExpansion = 16;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Scratch {
    std::vector<char> buffer = std::vector<char>(kCopyBufferSize);
    std::vector<std::uint8_t> content;
};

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

std::string copy_member(std::FILE* in, std::FILE* out, std::uint64_t size, std::string_view stored_name,
                        Scratch& scratch) {
    if (stored_name.ends_with(kCompressedSuffix)) {
        scratch.content.resize(size);
        if (std::fread(scratch.content.data(), 1, size, in) != size)
            return "cannot read member " + std::string(stored_name);
        return write_expanded(out, scratch.content, stored_name);
    }
    while (size > 0) {
        const std::size_t chunk = size < scratch.buffer.size() ? size : scratch.buffer.size();
        if (std::fread(scratch.buffer.data(), 1, chunk, in) != chunk)
            return "cannot read member " + std::string(stored_name);
        if (std::fwrite(scratch.buffer.data(), 1, chunk, out) != chunk)
            return "cannot write " + std::string(stored_name);
        size -= chunk;
    }
    return {};
}

// Writes one member into the target folder; returns a problem or "".
std::string extract_member(std::FILE* in, std::uint64_t offset, const MemberEntry& member,
                           const std::filesystem::path& target, RandomGenerator& random, Scratch& scratch) {
    const std::string_view disk_name = disk_name_of(member.name);
    if (!is_plain_file_name(member.name) || !is_plain_file_name(disk_name))
        return "member '" + member.name + "' has a name that would leave the target folder";
    if (std::fseek(in, static_cast<long>(offset), SEEK_SET) != 0) return "cannot read member " + member.name;

    const std::filesystem::path temporary = target / ("." + random_token(random) + ".part");
    File out(std::fopen(temporary.c_str(), "wbx"));
    if (!out) return "cannot create " + (target / disk_name).string();
    std::string problem = copy_member(in, out.get(), member.size, member.name, scratch);
    if (problem.empty() && std::fclose(out.release()) != 0)
        problem = "cannot write " + (target / disk_name).string();
    std::error_code error;
    if (problem.empty()) {
        // rename replaces a link of that name instead of writing through it.
        std::filesystem::rename(temporary, target / disk_name, error);
        if (error) problem = "cannot create " + (target / disk_name).string();
    }
    if (!problem.empty()) {
        out.reset();
        std::filesystem::remove(temporary, error);
    }
    return problem;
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
        Result<InstanceRegistration> object = InstanceRegistration::enter(
            state.runtime_folder, std::string(kInstanceBaseName) + state.header.object_id);
        if (object.is_error()) return failed(object.error().message);
        Result<InstanceRegistration> family = InstanceRegistration::enter(
            state.runtime_folder, std::string(kInstanceBaseName) + state.family_id);
        if (family.is_error()) return failed(family.error().message);
        state.object_instance = object.release_value();
        state.family_instance = family.release_value();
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

    // 4. The selected members, in table order.
    const std::string filter = rewrite_extract_filter(request.filter);
    ExtractOutcome outcome{true, {}};
    Scratch scratch;
    std::uint64_t offset = table.data_start;
    for (const MemberEntry& member : table.members) {
        const std::uint64_t member_offset = offset;
        offset += member.size;
        if (!filter.empty() && filter.find(lower_ascii(member.name)) == std::string::npos) continue;
        std::string problem = extract_member(in.get(), member_offset, member, target, state.random, scratch);
        if (!problem.empty() && outcome.done) outcome = failed(std::move(problem));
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
