// The line map file written beside a script image: which source line each image line came from. The
// image drops blank and comment lines, so only this file lets the engine name the author's lines.
//
//   rovavudar line map 1
//   source PATH
//   lines N
//   then N decimal source line numbers, one per line, in image line order
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rova::line_map {

// Beside `identity.zexe` lives `identity.zexe.map`; a merged library `_identity.lib` has `_identity.lib.map`.
inline constexpr std::string_view kFileSuffix = ".map";
inline constexpr std::string_view kHeader = "rovavudar line map 1";
// More image lines than this no loader accepts; a bigger count means a damaged file.
inline constexpr std::uint32_t kMaxLines = 50'000'000;

struct LineMapData {
    std::string source;               // the source path as the compiler was given it
    std::vector<std::uint32_t> lines; // 1-based source line of each image line
};

inline std::string format(std::string_view source, const std::vector<std::uint32_t>& lines) {
    std::string text(kHeader);
    text += "\nsource ";
    // A line break in a path would end the field early; it is shown as '?'.
    for (char c : source)
        text += (c == '\n' || c == '\r') ? '?' : c;
    text += "\nlines ";
    text += std::to_string(lines.size());
    text += '\n';
    for (std::uint32_t line : lines) {
        text += std::to_string(line);
        text += '\n';
    }
    return text;
}

namespace detail {

inline std::optional<std::string_view> next_line(std::string_view text, std::size_t& position) {
    if (position >= text.size()) return std::nullopt;
    std::size_t end = text.find('\n', position);
    if (end == std::string_view::npos) return std::nullopt; // every line ends with LF
    std::string_view line = text.substr(position, end - position);
    position = end + 1;
    return line;
}

inline std::optional<std::uint32_t> number(std::string_view text) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

} // namespace detail

// Nothing when the text is not a complete, well-formed line map: a damaged map is ignored, never trusted.
inline std::optional<LineMapData> parse(std::string_view text) {
    std::size_t position = 0;
    auto header = detail::next_line(text, position);
    auto source = detail::next_line(text, position);
    auto count = detail::next_line(text, position);
    if (!header || *header != kHeader || !source || !source->starts_with("source ") || !count ||
        !count->starts_with("lines "))
        return std::nullopt;
    auto total = detail::number(count->substr(6));
    if (!total || *total > kMaxLines) return std::nullopt;
    LineMapData data;
    data.source = std::string(source->substr(7));
    // Each entry takes at least two bytes: a count the text cannot hold is refused before reserving.
    if (*total > (text.size() - position) / 2) return std::nullopt;
    data.lines.reserve(*total);
    for (std::uint32_t i = 0; i < *total; ++i) {
        auto line = detail::next_line(text, position);
        if (!line) return std::nullopt;
        auto value = detail::number(*line);
        if (!value || *value == 0) return std::nullopt;
        data.lines.push_back(*value);
    }
    if (position != text.size()) return std::nullopt;
    return data;
}

} // namespace rova::line_map
