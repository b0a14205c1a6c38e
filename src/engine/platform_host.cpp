#include "engine/platform_host.h"

#include <cstdio>

namespace rova {

void PlatformHost::trace_statement(int line, std::string_view source_form) {
    std::fprintf(stderr, "%d: %.*s\n", line, static_cast<int>(source_form.size()), source_form.data());
}

} // namespace rova
