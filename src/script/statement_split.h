// Cutting a statement without escaped bytes into its keyword and argument fields.
#pragma once

#include <string_view>

#include "base/limits.h"

namespace rova {

// Splits `text` (no escapes) into `out`, whose fields must be empty beyond the counts it already holds:
// keyword words are separated by 0x8E up to the argument opener and keep at most 31 bytes; argument
// fields are separated by 0x8E and the last one ends with the closer. The views point into text.
void split_plain_statement(std::string_view text, std::string_view* keywords, std::string_view* arguments,
                           int& keywords_used, int& arguments_used, bool& well_formed);

} // namespace rova
