// Texts to and from the page: a JSON array of texts out, a JSON array of texts back.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rova {

// Bytes that are not valid UTF-8 are read as Latin-1, so every text arrives whole.
std::string json_array(std::span<const std::string_view> texts);

// The texts of a JSON array of strings; none when the text is not one.
std::optional<std::vector<std::string>> parse_json_texts(std::string_view json);

// A selection's plain text with every line ending a single LF: doubled line breaks count as one.
std::string plain_selection_text(std::string_view text);

} // namespace rova
