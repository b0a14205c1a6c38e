// Which pages may call the object's functions through `vop:` links, and how such a link names the
// function and its value. Pure text work, so it is tested without a web engine.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rova {

// True for the object's own pages: a `file:` URL whose resolved path lies inside the working folder
// (which ends with '/'), `about:blank`, or a URL the script passed to `navigate` itself.
bool is_own_page(std::string_view url, std::string_view working_folder,
                 std::span<const std::string> chosen_urls);

// True when the URL's scheme is the word (any case), e.g. "vop" for "VOP:x".
bool has_scheme(std::string_view url, std::string_view scheme);

// The command text of a `vop:` URL: what follows the scheme, with %20 read as a space and %22 as a
// double quote.
std::string vop_command_text(std::string_view url);

struct VopCall {
    std::string function; // lower case, without spaces
    std::string value;    // everything after the first '='
};

VopCall split_vop_command(std::string_view command);

// Schemes a page may navigate to; anything else is refused (never handed to the desktop).
bool is_page_scheme(std::string_view url);

} // namespace rova
