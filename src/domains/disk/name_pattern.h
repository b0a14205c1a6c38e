// File name patterns with their Windows meaning, on bytes: `*` any run of bytes, `?` one byte, letters
// of either case alike, and a final `.*` also matching a name without a dot, so `*.*` matches every
// name.
#pragma once

#include <string_view>

namespace rova {

bool name_matches(std::string_view pattern, std::string_view name);

} // namespace rova
