// The author's package commands: vop pack, vop unpack and vop info.
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "app/vop_commands.h"
#include "package/package.h"
#include "package/package_vop.h"

namespace rova::vop {

// Declared here so that pack can turn identity.z into identity.zexe before packing; pack_command
// treats any nonzero result as failure and returns 1 without writing a package.
int compile_command(std::span<const std::string_view> args);

namespace {

// Binds a header flag to the CreateRequest string member it fills, through a pointer to member,
// and to the most bytes that field holds. pack_command assigns with `request.*field`, so a new
// text option needs only a row in kPackTexts.
struct TextOption {
    std::string_view flag;
    std::string package::CreateRequest::*field;
    std::size_t width;
};

// The header texts `vop pack` accepts, with their field widths.
constexpr TextOption kPackTexts[] = {
    {"--family", &package::CreateRequest::family_id, package::kFamilyWidth},
    {"--object", &package::CreateRequest::object_id, package::kObjectWidth},
    {"--parent", &package::CreateRequest::parent_id, package::kParentWidth},
    {"--short", &package::CreateRequest::short_text, package::kShortWidth},
    {"--long", &package::CreateRequest::long_text, package::kLongWidth},
};

// The text is put between quotes without any escaping, so it appears exactly as given.
std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// A text shown to a person: control bytes appear as \xNN so they cannot upset the terminal.
std::string printable(std::string_view text) {
    // Each byte below 0x20, and 0x7F, becomes four characters. A tab (0x09), for example, shows as
    // \x09. Bytes 0x80 and above pass through unchanged, so UTF-8 text stays readable.
    std::string shown;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool is_folder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

namespace fs = std::filesystem;

// These are names inside the object folder. The image is what the package runs, and the source is
// compiled into it when needed.
constexpr std::string_view kImageName = "identity.zexe";
constexpr std::string_view kSourceName = "identity.z";

// Uses %.*s with the size, so the view needs no terminating zero. A warning never stops the pack.
void warn(std::string_view message) {
    std::fprintf(stderr, "vop: pack: warning: %.*s\n", static_cast<int>(message.size()), message.data());
}

// Only A–Z move down to a–z (+32). Every other byte, including non-ASCII, is kept.
std::string lower_ascii_copy(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lowered;
}

// identity.z with no image beside it, or a newer one than the image: the image is made first.
bool image_is_stale(const fs::path& folder) {
    std::error_code error;
    // With no source there is nothing to compile, so the answer is false even when the image is
    // missing too. check_contents then reports the empty folder.
    if (!fs::is_regular_file(folder / kSourceName, error)) return false;
    if (!fs::is_regular_file(folder / kImageName, error)) return true;
    // If either time cannot be read, the result is false and the existing image is packed as it
    // is. Equal times count as fresh, because only a strictly newer source triggers a compile.
    const auto source_time = fs::last_write_time(folder / kSourceName, error);
    if (error) return false;
    const auto image_time = fs::last_write_time(folder / kImageName, error);
    return !error && source_time > image_time;
}

// What the package will miss: sub-folders are never packed, and a filter may leave the image out.
// False when there is no script image at all.
bool check_contents(const fs::path& folder, const std::string& filter) {
    std::error_code error;
    // If the folder cannot be listed, the iterator is empty and no warnings appear. The image
    // check below resets the error.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_directory(error))
            warn("sub-folder '" + printable(entry.path().filename().string()) +
                 "' is not packed (a package holds files only)");
    }
    // pack_command compiles first, so when identity.z exists and compiled, the image is present by
    // now. False here therefore means the folder has neither file.
    if (!fs::is_regular_file(folder / kImageName, error)) return false;
    // This is a plain search for the lowercased name inside the filter text, not an application of
    // the filter's own rules. "Identity.ZEXE,readme" passes; "*.zexe" draws the warning.
    if (!filter.empty() && lower_ascii_copy(filter).find(kImageName) == std::string::npos)
        warn("the filter leaves out identity.zexe: the package has no script image to run");
    return true;
}

} // namespace

// Flags may come before or after the single FOLDER word. Values are taken from the next word, and
// every value is a view into `args`.
int pack_command(std::span<const std::string_view> args) {
    package::CreateRequest request;
    std::optional<std::string_view> folder;
    std::optional<std::string_view> output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // This moves `i` onto the value, so the loop does not read the value again as an argument.
        // It gives none when the flag is the last word.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--sources") {
            request.include_sources = true;
            continue;
        }
        if (arg == "-o" || arg == "--filter") {
            const auto given = value();
            if (!given) return fail(std::string(arg) + " needs a value");
            if (arg == "-o")
                output = *given;
            else
                request.filter = std::string(*given);
            continue;
        }
        const TextOption* text = nullptr;
        for (const TextOption& option : kPackTexts) {
            if (option.flag == arg) text = &option;
        }
        if (text) {
            const auto given = value();
            if (!given) return fail(std::string(arg) + " needs a value");
            // The limit counts bytes. For example, `--short` with one byte more than kShortWidth
            // fails here, before anything touches the disk.
            if (given->size() > text->width)
                return fail(std::string(arg) + " takes at most " + std::to_string(text->width) +
                            " characters");
            request.*(text->field) = std::string(*given);
            continue;
        }
        // A second bare word, or any unknown word starting with '-', is refused. This includes "-"
        // on its own.
        if (arg.starts_with("-") || folder)
            return usage_error("pack: unexpected argument " + quoted(arg) + " (try 'vop help pack')");
        folder = arg;
    }
    if (!folder || !output)
        return usage_error("usage: vop pack FOLDER -o PACKAGE.vop [--family ID] [--object ID] [--parent ID] "
                           "[--short TEXT] [--long TEXT] [--sources] [--filter NAMES]");
    request.folder = *folder;
    request.package = *output;
    if (!is_folder(request.folder)) return fail("pack: " + quoted(*folder) + " is not a folder");
    // Without a family of its own the object is its own family: an empty family would register every
    // engine a second time under the bare family name.
    PackageState state;
    // A random object id is drawn from the same PackageState that create_package later uses.
    // Because the family defaults next, a random id becomes the family as well.
    if (request.object_id.empty()) request.object_id = package::random_token(state.random);
    if (request.family_id.empty()) request.family_id = request.object_id;
    if (image_is_stale(request.folder)) {
        const std::string source = (request.folder / kSourceName).string();
        const std::string image = (request.folder / kImageName).string();
        // The views point into the two local strings, which stay alive across the call.
        const std::string_view compile_args[] = {source, "-o", image};
        if (compile_command(compile_args) != 0) return 1;
    }
    if (!check_contents(request.folder, request.filter))
        return fail("pack: " + quoted(*folder) +
                    " holds no identity.zexe (nor identity.z): a package needs " +
                    "its script image; nothing written");

    const package::BuildOutcome outcome = package::create_package(state, request);
    if (outcome.code != package::kBuildDone)
        return fail("pack: " + printable(outcome.detail) + " (result " + std::to_string(outcome.code) + ")");
    return 0;
}

// Unlike pack, a flag with no word after it is not given a missing-value message. Its condition
// fails, so it falls through to the starts_with branch: "x.vop -C" reports "-C" as an unexpected
// argument.
int unpack_command(std::span<const std::string_view> args) {
    std::optional<std::string_view> package_path;
    std::optional<std::string_view> folder;
    std::string filter;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if ((arg == "-C" || arg == "--filter") && i + 1 < args.size()) {
            if (arg == "-C")
                folder = args[++i];
            else
                filter = std::string(args[++i]);
        } else if (arg.starts_with("-") || package_path) {
            return fail("unpack: unexpected argument " + quoted(arg) +
                        " (usage: vop unpack PACKAGE.vop -C FOLDER [--filter NAMES])");
        } else {
            package_path = arg;
        }
    }
    if (!package_path || !folder) return fail("usage: vop unpack PACKAGE.vop -C FOLDER [--filter NAMES]");
    std::error_code error;
    // The error is ignored on purpose: is_folder decides. An existing folder passes, and a path
    // that exists as a file is refused.
    std::filesystem::create_directories(*folder, error);
    if (!is_folder(*folder)) return fail("unpack: cannot create the folder " + quoted(*folder));

    PackageState state;
    const package::ExtractOutcome outcome =
        package::extract_package(state, {.package = *package_path, .target = *folder, .filter = filter});
    if (!outcome.done)
        return fail("unpack: " + std::string(*package_path) + ": " + printable(outcome.problem));
    return 0;
}

int info_command(std::span<const std::string_view> args) {
    // Exactly one word, the package path, is accepted. A flag in that position gives the usage
    // message.
    if (args.size() != 1 || args[0].starts_with("-")) return fail("usage: vop info PACKAGE.vop");
    Result<package::PackageTable> table = package::read_package_table(args[0]);
    if (table.is_error())
        return fail("info: " + std::string(args[0]) + ": " + printable(table.error().message));
    const package::DecodedHeader& header = table.value().header;
    std::printf("object:  %s\n", printable(header.fields.object_id).c_str());
    std::printf("parent:  %s\n", printable(header.fields.parent_id).c_str());
    std::printf("family:  %s\n", printable(header.family_id).c_str());
    std::printf("short:   %s\n", printable(header.fields.short_text).c_str());
    std::printf("long:    %s\n", printable(header.fields.long_text).c_str());
    std::printf("members: %zu\n", table.value().members.size());
    for (const package::MemberEntry& member : table.value().members) {
        // Compression is read from the member's name suffix only.
        const bool compressed = member.name.ends_with(package::kCompressedSuffix);
        // The size is right-aligned in 12 columns, cast so that %llu matches on every platform.
        std::printf("%12llu  %s%s\n", static_cast<unsigned long long>(member.size),
                    printable(member.name).c_str(), compressed ? "  (compressed)" : "");
    }
    return 0;
}

} // namespace rova::vop
