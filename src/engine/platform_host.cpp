/*
 * Writes trace and author lines to standard error, one per line, with trace lines indented by two
 * spaces; the statement's line number is not printed.
 */
#include "engine/platform_host.h"

#include <cstdio>

namespace rova {

void PlatformHost::trace_statement(int, std::string_view source_form) {
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(source_form.size()), source_form.data());
}

void PlatformHost::show_author_line(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

} // namespace rova
