// Name rules of the package format: extensions, the uncompressed-types test, filters and safe names.
#include "package/package_names.h"

#include <algorithm>

#include "package/package.h"
#include "package/package_format.h"

namespace rova::package {

// Changes only the bytes A to Z, whatever the locale, so bytes of 0x80 and above pass through
// unchanged.
std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Returns the text from the last dot on, dot included and lowered: "Photo.JPG" gives ".jpg"; a
// name without a dot gives an empty string.
std::string lower_extension(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return lower_ascii(file_name.substr(dot));
}

bool is_stored_uncompressed(std::string_view file_name) {
    // deliberate: a plain substring test, so ".m", ".a" and no extension at all count as listed.
    return kUncompressedTypes.find(lower_extension(file_name)) != std::string_view::npos;
}

// Lowers the filter and puts kCompressedSuffix after each element between separators, so "A<sep>B"
// becomes "A<suffix><sep>B<suffix>".
std::string rewrite_extract_filter(std::string_view filter) {
    if (filter.empty()) return {};
    const std::string lower = lower_ascii(filter);
    std::string rewritten;
    rewritten.reserve(lower.size() * 2 + 2);
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (lower.compare(i, kArraySeparator.size(), kArraySeparator) == 0) {
            rewritten += kCompressedSuffix;
            rewritten += kArraySeparator;
            // Together with the loop's own step this moves past a separator of two bytes.
            ++i;
        } else {
            rewritten += lower[i];
        }
    }
    // The last element gets its suffix here; an empty filter returned early, so it stays empty
    // instead of becoming the suffix alone.
    rewritten += kCompressedSuffix;
    return rewritten;
}

// Removes at most one suffix and returns a view into the argument, so the caller's text must
// outlive the result.
std::string_view disk_name_of(std::string_view stored_name) {
    if (stored_name.ends_with(kCompressedSuffix)) stored_name.remove_suffix(kCompressedSuffix.size());
    return stored_name;
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 keeps the zero byte in the set; a view built from the literal alone would stop
    // before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string working_folder_name(std::string_view object_id, std::string_view token) {
    std::string name(object_id);
    // The cast makes bytes of 0x80 and above compare as large values, so only separators and bytes
    // below 0x20 become '_'; the token is appended as given.
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }, '_');
    name += '-';
    name += token;
    return name;
}

// Each of the 16 characters is an independent draw, below(10) for a digit or below(26) for a
// capital.
std::string random_token(RandomGenerator& random) {
    // Digits and capitals alternate in groups of 2, 4, 4, 4, 2.
    constexpr std::string_view kPattern = "99AAAA9999AAAA99";
    std::string token(kPattern.size(), ' ');
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        token[i] = kPattern[i] == '9' ? static_cast<char>('0' + random.below(10))
                                      : static_cast<char>('A' + random.below(26));
    }
    return token;
}

} // namespace rova::package
