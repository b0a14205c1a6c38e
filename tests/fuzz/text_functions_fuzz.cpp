// The str domain's text routines on any bytes: no crash or out-of-bounds access, and results that keep
// their promises (a found position holds the pattern; line breaks come out as CR LF only).
#include "domains/lang/text_functions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const unsigned options = data[0] & 0x3Fu;
    const bool case_sensitive = (data[0] & 0x40u) != 0;
    const std::int64_t width = static_cast<std::int8_t>(data[1]);
    const std::size_t pattern_length = data[2] % 4;
    const std::int64_t start = static_cast<std::int8_t>(data[3]);
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    if (rest.size() < pattern_length) return 0;
    std::string_view pattern = rest.substr(0, pattern_length);
    std::string_view text = rest.substr(pattern_length);

    std::int64_t at = rova::text::posex(text, pattern, case_sensitive, start, options);
    if (at >= 0 && rova::text::find(text, pattern, case_sensitive, static_cast<std::size_t>(at)) != at &&
        !(at == 0 && !text.empty()))
        std::abort(); // a found position must hold the pattern (0 may also mean unbalanced at 0)

    std::string adjusted = rova::text::adjust_line_breaks(text);
    for (std::size_t i = 0; i < adjusted.size(); ++i) {
        if (adjusted[i] == '\r' && (i + 1 >= adjusted.size() || adjusted[i + 1] != '\n')) std::abort();
        if (adjusted[i] == '\n' && (i == 0 || adjusted[i - 1] != '\r')) std::abort();
    }

    if (rova::text::replace(text, pattern, pattern, case_sensitive, true) != text && case_sensitive)
        std::abort();
    (void)rova::text::wrap_text(text, pattern.empty() ? std::string_view("\n\r") : pattern, width);
    return 0;
}
