// An image line shown as its author would write it: for error lines and the trace.
#pragma once

#include <string>
#include <string_view>

namespace rova {

// Keyword words joined by '.', arguments in parentheses separated by ',', calls and variable reads
// inside arguments without their group bytes, condition operators as =, <>, <, >, <=, >=, && and ||,
// and an assignment as &target=value. Blanks and quotes are gone from the image, so they stay gone.
std::string source_form(std::string_view target, std::string_view statement);

} // namespace rova
