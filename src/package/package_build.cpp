// The builder: chooses the folder's files, then writes a placeholder header, the members, and the real
// header with the sizes actually written. Compressed members never touch the source folder, and every
// file is read in pieces, so a build's memory does not grow with the files' sizes.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "package/codec_stream.h"
#include "package/package.h"
#include "package/package_header.h"
#include "package/package_names.h"

namespace rova::package {

namespace {

constexpr std::size_t kCopyBufferSize = 1 << 20;
constexpr std::uint64_t kLargestStoredSize = 999'999'999'999; // twelve digits

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Chosen {
    std::string file_name;
    MemberEntry entry; // stored name; size filled while writing
};

bool has_underscore_near_end(std::string_view name) {
    const std::size_t n = name.size();
    return (n >= 1 && name[n - 1] == '_') || (n >= 2 && name[n - 2] == '_');
}

// Steps 1a-1f of the build: which files become members, under which stored names.
BuildOutcome choose_members(const BuildRequest& request, std::vector<Chosen>& chosen) {
    std::error_code error;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(request.folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code type_error;
        // Only regular files (or links to them): reading a pipe or device could block for ever.
        if (it->is_regular_file(type_error)) names.push_back(it->path().filename().string());
    }
    if (error) return {kBuildCannotOpenMember, "cannot read the folder " + request.folder.string()};
    // The listing order of the file system is arbitrary; sorting makes packages reproducible.
    std::sort(names.begin(), names.end());

    const std::string filter = lower_ascii(request.filter);
    for (const std::string& name : names) {
        const std::string extension = lower_extension(name);
        if (extension == kDefinitionExtension || (extension == kSourceExtension && !request.include_sources))
            continue;
        if (!filter.empty() && filter.find(lower_ascii(name)) == std::string::npos) continue;
        if (name.size() >= kMaxNameLength)
            return {kBuildBadName, name + ": the file name has 45 or more characters"};
        if (has_underscore_near_end(name)) continue;
        std::error_code same_error;
        if (std::filesystem::equivalent(request.folder / name, request.package, same_error))
            continue; // the package being rebuilt inside its own folder
        std::string stored = is_stored_uncompressed(name) ? name : name + std::string(kCompressedSuffix);
        if (stored.size() > kNameWidth)
            return {kBuildBadName, name + ": the file name is too long for a compressed member"};
        if (trim_blanks(name) != name || name.find('\\') != std::string::npos)
            return {kBuildBadName, name + ": the file name cannot be stored in a package"};
        chosen.push_back({name, {0, std::move(stored)}});
    }
    if (chosen.size() >= kMaxMembers)
        return {kBuildTooManyMembers, "the folder yields " + std::to_string(chosen.size()) + " members"};
    return {};
}

// Compresses the file to its end into the package, then writes the length it found into the stream's
// header: a file that grows or shrinks meanwhile, or reports no size (as /proc files do), still gives
// a sound stream.
BuildOutcome compress_member(std::FILE* in, std::FILE* out, const std::filesystem::path& source,
                             std::uint64_t& written) {
    const BuildOutcome too_large{kBuildCannotOpenMember,
                                 source.string() + " is too large to compress (4 GiB or more)"};
    // A file known to be too large is refused before it is read; one that cannot tell its size is read
    // all the same, and the length the stream states is what it gave.
    if (std::fseek(in, 0, SEEK_END) == 0) {
        const long size = std::ftell(in);
        if (size > 0 && static_cast<std::uint64_t>(size) > std::numeric_limits<std::uint32_t>::max())
            return too_large;
        if (std::fseek(in, 0, SEEK_SET) != 0)
            return {kBuildCannotOpenMember, "cannot read " + source.string()};
    }

    const long start = std::ftell(out);
    if (start < 0) return {kBuildCannotCreate, "cannot write the package"};
    auto reader = std::make_unique<codec::FileSource>(in, std::numeric_limits<std::uint64_t>::max());
    codec::FileSink sink(out);
    const Result<std::uint32_t> length = codec::compress_stream_to_end(*reader, sink);
    written = sink.written();
    if (length.is_error()) {
        switch (length.error().code) {
        case codec::kStreamUnreadable:
            return {kBuildCannotOpenMember, "cannot read " + source.string()};
        case codec::kStreamTooLong:
            return too_large;
        default:
            return {kBuildCannotCreate, "cannot write the package"};
        }
    }
    const std::uint32_t value = length.value();
    const std::uint8_t stated[4] = {static_cast<std::uint8_t>(value >> 24),
                                    static_cast<std::uint8_t>(value >> 16),
                                    static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    if (std::fseek(out, start + 1, SEEK_SET) != 0 ||
        std::fwrite(stated, 1, sizeof stated, out) != sizeof stated || std::fseek(out, 0, SEEK_END) != 0)
        return {kBuildCannotCreate, "cannot write the package"};
    return {};
}

// Appends one member to the package; its size ends up in `entry`.
BuildOutcome write_member(std::FILE* out, const std::filesystem::path& source, Chosen& member,
                          std::vector<char>& buffer) {
    File in(std::fopen(source.c_str(), "rb"));
    if (!in) return {kBuildCannotOpenMember, "cannot open " + source.string()};
    std::uint64_t written = 0;
    if (member.entry.name.ends_with(kCompressedSuffix)) {
        if (BuildOutcome outcome = compress_member(in.get(), out, source, written);
            outcome.code != kBuildDone)
            return outcome;
    } else {
        while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get()))
            written += std::fwrite(buffer.data(), 1, got, out);
        if (std::ferror(in.get())) return {kBuildCannotOpenMember, "cannot read " + source.string()};
    }
    if (std::ferror(out)) return {kBuildCannotCreate, "cannot write the package"};
    if (written > kLargestStoredSize)
        return {kBuildCannotOpenMember, source.string() + " is too large for a package"};
    member.entry.size = written;
    return {};
}

// The build; `temporary` names the package's temporary file while it exists, for the caller to remove
// when an exception ends the build early.
BuildOutcome build_unguarded(PackageState& state, const BuildRequest& request,
                             std::filesystem::path& temporary) {
    std::vector<Chosen> chosen;
    if (BuildOutcome outcome = choose_members(request, chosen); outcome.code != kBuildDone) return outcome;

    // The package is written under a temporary name beside it and renamed when complete.
    const std::filesystem::path part =
        request.package.parent_path() /
        ("." + request.package.filename().string() + "." + random_token(state.random) + ".part");
    File out(std::fopen(part.c_str(), "wbx"));
    if (!out) return {kBuildCannotCreate, "cannot create " + request.package.string()};
    temporary = part;
    auto abandon = [&](BuildOutcome outcome) {
        out.reset();
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        temporary.clear();
        return outcome;
    };

    std::vector<MemberEntry> entries(chosen.size());
    std::string header = encode_header(request.family_id, state.header, entries);
    std::fwrite(header.data(), 1, header.size(), out.get());

    std::vector<char> buffer(kCopyBufferSize);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        BuildOutcome outcome =
            write_member(out.get(), request.folder / chosen[i].file_name, chosen[i], buffer);
        if (outcome.code != kBuildDone) return abandon(std::move(outcome));
        entries[i] = chosen[i].entry;
    }

    header = encode_header(request.family_id, state.header, entries);
    if (std::fseek(out.get(), 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), out.get()) != header.size() ||
        std::fflush(out.get()) != 0)
        return abandon({kBuildCannotCreate, "cannot write " + request.package.string()});
    if (std::fclose(out.release()) != 0)
        return abandon({kBuildCannotCreate, "cannot write " + request.package.string()});

    std::error_code error;
    std::filesystem::rename(part, request.package, error);
    if (error) return abandon({kBuildCannotCreate, "cannot create " + request.package.string()});
    temporary.clear();
    return {};
}

} // namespace

BuildOutcome build_package(PackageState& state, const BuildRequest& request) {
    std::filesystem::path temporary;
    BuildOutcome outcome;
    try {
        return build_unguarded(state, request, temporary);
    } catch (const std::bad_alloc&) {
        outcome = {kBuildCannotCreate, "not enough memory to build " + request.package.string()};
    } catch (const std::exception& error) {
        outcome = {kBuildCannotCreate, "cannot build " + request.package.string() + ": " + error.what()};
    }
    std::error_code ignored;
    if (!temporary.empty()) std::filesystem::remove(temporary, ignored);
    return outcome;
}

} // namespace rova::package
