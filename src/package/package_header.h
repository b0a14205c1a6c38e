// Turning the package header and member table into bytes and back; no file access here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "package/package_state.h"

namespace rova::package {

struct MemberEntry {
    std::uint64_t size = 0;
    std::string name; // as stored, blanks around it removed
};

// The header as a reader takes it: each text up to its first zero byte or the end of its field.
struct DecodedHeader {
    std::string family_id;
    HeaderFields fields;
    std::string count_text; // the raw count field up to its first zero byte
};

// Header and table bytes (305 + 57 × members). Texts longer than their field are cut to it.
std::string encode_header(std::string_view family_id, const HeaderFields& fields,
                          std::span<const MemberEntry> members);

// `bytes` holds at least the 305 header bytes.
DecodedHeader decode_header(std::string_view bytes);

// The member count: the count text with blanks removed, decimal digits only, at most 5000.
Result<std::size_t> parse_member_count(std::string_view count_text);

// `table` holds exactly 57 × count bytes. Sizes must be decimal digits; names are not judged here.
Result<std::vector<MemberEntry>> decode_table(std::string_view table);

// Removes the bytes the reader counts as blanks (0x00..0x20) at both ends.
std::string_view trim_blanks(std::string_view text);

} // namespace rova::package
