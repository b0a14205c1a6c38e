/*
 * Decides whether a page URL belongs to the object and turns `vop:` link URLs into a function name
 * and a value. is_own_page accepts an empty URL, about:blank or an exact match among the chosen
 * URLs. Otherwise it decodes a local `file:` URL into a path through file_path_of and checks that
 * the resolved path lies under the resolved working folder. vop_command_text and split_vop_command
 * are meant to be used in that order: first the two escapes are undone, then the command is split
 * at its first '='.
 */
#include "domains/web/page_trust.h"

#include <algorithm>
#include <filesystem>

namespace rova {

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns -1 for anything that is not a hex digit, so callers test for >= 0 before using the
// value.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The path of a file: URL with its escapes decoded; none for anything else or a remote host.
bool file_path_of(std::string_view url, std::string& path) {
    // has_scheme has already checked that url[4] is ':', so substr(5) skips "file:" in any letter
    // case.
    if (!has_scheme(url, "file")) return false;
    std::string_view rest = url.substr(5);
    if (rest.substr(0, 2) != "//") return false;
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return false;
    rest.remove_prefix(slash);
    // When there is no query or fragment, end is npos and substr keeps the whole rest.
    const std::size_t end = rest.find_first_of("?#");
    rest = rest.substr(0, end);
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A '%' that is not followed by two hex digits is kept as written, e.g. "%4g" stays three
        // characters, and so does a "%4" at the very end.
        if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 &&
            hex_value(rest[i + 2]) >= 0) {
            // For example, "%20" gives 2*16+0 = 32, a space.
            path += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A path that holds a decoded NUL byte (from %00) is refused.
    return path.find('\0') == std::string::npos;
}

} // namespace

bool has_scheme(std::string_view url, std::string_view scheme) {
    // The URL must be longer than the scheme and have ':' right after it. Only the URL is lowered,
    // so the scheme must be passed in lower case.
    if (url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (lower(url[i]) != scheme[i]) return false;
    return true;
}

bool is_own_page(std::string_view url, std::string_view working_folder,
                 std::span<const std::string> chosen_urls) {
    if (url.empty() || url == "about:blank") return true;
    for (const std::string& chosen : chosen_urls)
        if (chosen == url) return true;
    std::string path;
    // Without a working folder, or for anything but a local file URL, the page is not the object's
    // own.
    if (working_folder.empty() || !file_path_of(url, path)) return false;
    // Resolved, so that "..", doubled slashes and links cannot lead out of the folder.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) return false;
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(std::string(working_folder), error);
    if (error) return false;
    std::string inside = resolved.string();
    std::string base = folder.string();
    // The folder gets a trailing '/' so that folder "/a/b" does not accept "/a/bc/x". The strict
    // size test also keeps the folder itself from counting as inside it.
    if (base.empty() || base.back() != '/') base += '/';
    return inside.size() > base.size() && inside.compare(0, base.size(), base) == 0;
}

std::string vop_command_text(std::string_view url) {
    std::string text;
    // The first four characters are dropped without being checked; a shorter URL gives empty text.
    std::string_view rest = url.size() >= 4 ? url.substr(4) : std::string_view();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Only these two escapes are read. For example, "vop:say%20%22hi%22" gives `say "hi"`, and
        // any other %xx stays as written.
        if (rest.substr(i, 3) == "%20") {
            text += ' ';
            i += 2;
        } else if (rest.substr(i, 3) == "%22") {
            text += '"';
            i += 2;
        } else {
            text += rest[i];
        }
    }
    return text;
}

VopCall split_vop_command(std::string_view command) {
    VopCall call;
    // With no '=', the name is the whole command and the value stays empty. For example, " Set
    // Text =a=b" gives function "settext" and value "a=b".
    const std::size_t equals = command.find('=');
    const std::string_view name = command.substr(0, equals);
    for (char c : name)
        if (c != ' ') call.function += lower(c);
    if (equals != std::string_view::npos) call.value.assign(command.substr(equals + 1));
    return call;
}

bool is_page_scheme(std::string_view url) {
    constexpr std::string_view kSchemes[] = {"http", "https", "file", "about", "data", "blob", "ftp"};
    return std::any_of(std::begin(kSchemes), std::end(kSchemes),
                       [url](std::string_view scheme) { return has_scheme(url, scheme); });
}

} // namespace rova
