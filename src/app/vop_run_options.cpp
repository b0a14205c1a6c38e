// `vop run`'s command line: the target, the engine's options before or after it, the tool's own
// options and the object's parameters after --.
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "app/vop_run.h"

namespace rova::vop {

namespace {

namespace fs = std::filesystem;

// takes_value makes the parser consume the next word. for_engine copies the option, with its
// value, into engine_options in the order given.
struct RunOption {
    std::string_view name;
    bool takes_value;
    bool for_engine; // passed on to the engine as it stands
};

// Three options go to the engine unchanged. --object and --watch are kept by the tool.
constexpr RunOption kRunOptions[] = {
    {"--headless", false, true}, {"--trace", false, true},  {"--timeout", true, true},
    {"--object", true, false},   {"--watch", false, false},
};

// --object is limited to 16 bytes, the limit that the "1 to 16 characters" message reports.
constexpr std::size_t kObjectIdWidth = 16;
// A derived identifier fits the family field (10 bytes) too: five bytes of the name, '-' and four
// hexadecimal digits of the path's sum.
constexpr std::size_t kNamePartWidth = 5;

// Matching is exact, so "--timeout=5" is an unknown option.
const RunOption* find_option(std::string_view word) {
    for (const RunOption& option : kRunOptions)
        if (option.name == word) return &option;
    return nullptr;
}

// Accepts 1 to 9 digits, not all of them zeros, which keeps the value below 10^9. "007" is
// accepted, while "0" and "-3" are not. The text is passed on to the engine unchanged.
bool is_seconds(std::string_view text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return text.find_first_not_of('0') != std::string_view::npos;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

// The directory test comes first, so a folder named "game.vop" is a Folder. Extensions are
// compared lowercased, so "A.VOP" is a package. A path that exists but fits no kind gets a
// different message from a missing one.
bool classify(RunRequest& request, std::string& problem) {
    std::error_code error;
    const std::string extension = lower(request.target.extension().string());
    if (fs::is_directory(request.target, error)) {
        request.kind = TargetKind::Folder;
    } else if (fs::is_regular_file(request.target, error) && extension == ".vop") {
        request.kind = TargetKind::Package;
    } else if (fs::is_regular_file(request.target, error) && extension == ".z") {
        request.kind = TargetKind::Source;
    } else if (fs::exists(request.target, error)) {
        problem = "'" + request.target.string() + "' is not a .z source, a folder or a .vop package";
        return false;
    } else {
        problem = "'" + request.target.string() + "' does not exist";
        return false;
    }
    return true;
}

} // namespace

// Trailing slashes are dropped, keeping "/" itself, so "dir" and "dir/" give the same sum.
// Example: "/home/u/my game.z" has the stem "my game", whose plain bytes give "mygam". The space
// is skipped and scanning continues. The 32-bit sum is folded to 16 bits and printed as "-" plus
// four hex digits, for at most 10 bytes.
std::string derived_object_id(const fs::path& target) {
    std::error_code error;
    fs::path absolute = fs::weakly_canonical(fs::absolute(target, error), error);
    std::string whole = absolute.string();
    while (whole.size() > 1 && whole.back() == '/')
        whole.pop_back();
    std::uint32_t sum = 2166136261u; // FNV-1a
    for (unsigned char c : whole) {
        sum ^= c;
        sum *= 16777619u;
    }
    std::string name;
    for (char c : fs::path(whole).filename().stem().string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        if (plain && name.size() < kNamePartWidth) name += c;
    }
    // A stem with no plain bytes, such as that of "/", falls back to "object".
    if (name.empty()) name = "object";
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%04x", static_cast<unsigned>((sum ^ (sum >> 16)) & 0xFFFFu));
    return name + suffix;
}

// A folder is its own app folder. For a source or package, the folder that contains the file is
// used.
fs::path object_folder(const RunRequest& request) {
    std::error_code error;
    const fs::path absolute = fs::absolute(request.target, error);
    if (request.kind == TargetKind::Folder) return absolute;
    return absolute.parent_path();
}

// Options may come before or after the target. Everything after the first "--" goes to the object
// without being read, so "-- --watch" is a parameter. A lone "-" is taken as the target.
std::optional<RunRequest> parse_run_arguments(std::span<const std::string_view> args, std::string& problem) {
    RunRequest request;
    bool have_target = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view word = args[i];
        if (word == "--") {
            request.parameters.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (!word.starts_with("-") || word == "-") {
            if (have_target) {
                problem = "a second target '" + std::string(word) + "' (words for the object go after --)";
                return std::nullopt;
            }
            request.target = std::string(word);
            have_target = true;
            continue;
        }
        const RunOption* option = find_option(word);
        if (option == nullptr) {
            problem = "unknown option '" + std::string(word) + "'";
            return std::nullopt;
        }
        std::string_view value;
        if (option->takes_value) {
            if (i + 1 >= args.size()) {
                problem = word == "--timeout" ? "--timeout needs a number of seconds"
                                              : std::string(word) + " needs a value";
                return std::nullopt;
            }
            value = args[++i];
        }
        // value stays empty for options without one, and only --timeout is checked here.
        if (word == "--timeout" && !is_seconds(value)) {
            problem =
                "bad --timeout value '" + std::string(value) + "' (a whole number of seconds, 1 or more)";
            return std::nullopt;
        }
        if (word == "--object") {
            if (value.empty() || value.size() > kObjectIdWidth) {
                problem = "--object takes 1 to 16 characters";
                return std::nullopt;
            }
            request.object_id = std::string(value);
        }
        if (word == "--watch") request.watch = true;
        if (option->for_engine) {
            request.engine_options.emplace_back(word);
            if (option->takes_value) request.engine_options.emplace_back(value);
        }
    }
    if (!have_target) {
        problem = "no target (usage: vop run TARGET [OPTIONS] [-- PARAMETERS])";
        return std::nullopt;
    }
    return request;
}

// A package carries its own identity and is run as it is, so --watch and --object are refused for
// it. A source or folder gets a derived id only when --object was not given.
bool settle_target(RunRequest& request, std::string& problem) {
    if (!classify(request, problem)) return false;
    if (request.kind == TargetKind::Package) {
        if (request.watch) {
            problem = "--watch needs a .z source or an object folder, not a package";
            return false;
        }
        if (!request.object_id.empty()) {
            problem = "--object needs a .z source or an object folder: a package has its identity";
            return false;
        }
    } else if (request.object_id.empty()) {
        request.object_id = derived_object_id(request.target);
    }
    return true;
}

} // namespace rova::vop
