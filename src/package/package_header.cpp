// Header texts are zero-padded to their field; the count is digits, a zero byte, then spaces; table
// entries are space-padded.
#include "package/package_header.h"

#include <algorithm>
#include <charconv>

#include "package/package_format.h"

namespace rova::package {

namespace {

// Copies at most `width` bytes of `text` and fills the rest of the field with zero bytes, so a
// longer text is cut. For example, width 10 and "abc" give three letters and seven zeros.
void put_text(std::string& out, std::size_t offset, std::size_t width, std::string_view text) {
    const std::size_t length = std::min(width, text.size());
    std::copy_n(text.data(), length, out.begin() + offset);
    std::fill_n(out.begin() + offset + length, width - length, '\0');
}

// Writes the decimal digits at the start of the 12-byte size field. The bytes after them keep the
// spaces that `out` was filled with.
void put_number(std::string& out, std::size_t offset, std::uint64_t value) {
    char* first = out.data() + offset;
    std::to_chars(first, first + kSizeWidth, value);
}

// `find` returns npos when the field has no zero byte, so the whole field is kept. `offset` must
// lie inside `bytes`.
std::string take_text(std::string_view bytes, std::size_t offset, std::size_t width) {
    std::string_view field = bytes.substr(offset, width);
    return std::string(field.substr(0, field.find('\0')));
}

// Accepts only 1 to 12 ASCII digits. At most 999,999,999,999 fits in 64 bits, so `from_chars`
// cannot overflow here.
bool parse_digits(std::string_view text, std::uint64_t& value) {
    if (text.empty() || text.size() > kSizeWidth) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return true;
}

} // namespace

std::string_view trim_blanks(std::string_view text) {
    // The cast to unsigned char keeps bytes 0x80 and above from counting as blanks where char is
    // signed.
    auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string encode_header(std::string_view family_id, const HeaderFields& fields,
                          std::span<const MemberEntry> members) {
    // The buffer starts as all spaces, which become the padding of the count field and of every
    // table entry.
    std::string out(kHeaderSize + kEntrySize * members.size(), ' ');
    out[kMarkerOffset] = kMarker;
    put_text(out, kFamilyOffset, kFamilyWidth, family_id);
    put_text(out, kObjectOffset, kObjectWidth, fields.object_id);
    put_text(out, kParentOffset, kParentWidth, fields.parent_id);
    put_text(out, kShortOffset, kShortWidth, fields.short_text);
    put_text(out, kLongOffset, kLongWidth, fields.long_text);

    // The digits may fill at most 11 of the 12 bytes, so the zero byte after them still fits in
    // the field. For 3 members the field is "3", a zero byte, then 10 spaces.
    char* count_end =
        std::to_chars(out.data() + kCountOffset, out.data() + kCountOffset + kCountWidth - 1, members.size())
            .ptr;
    *count_end = '\0';

    std::size_t offset = kHeaderSize;
    for (const MemberEntry& member : members) {
        put_number(out, offset, member.size);
        // Names longer than 45 bytes are cut, and shorter ones stay space-padded.
        const std::size_t length = std::min(kNameWidth, member.name.size());
        std::copy_n(member.name.data(), length, out.begin() + offset + kSizeWidth);
        offset += kEntrySize;
    }
    return out;
}

DecodedHeader decode_header(std::string_view bytes) {
    DecodedHeader header;
    header.family_id = take_text(bytes, kFamilyOffset, kFamilyWidth);
    header.fields.object_id = take_text(bytes, kObjectOffset, kObjectWidth);
    header.fields.parent_id = take_text(bytes, kParentOffset, kParentWidth);
    header.fields.short_text = take_text(bytes, kShortOffset, kShortWidth);
    header.fields.long_text = take_text(bytes, kLongOffset, kLongWidth);
    // Only the digits before the zero byte are kept, and the trailing spaces are dropped with
    // them.
    header.count_text = take_text(bytes, kCountOffset, kCountWidth);
    return header;
}

Result<std::size_t> parse_member_count(std::string_view count_text) {
    std::uint64_t count = 0;
    // Blanks are trimmed first, so "  42 " parses as 42.
    if (!parse_digits(trim_blanks(count_text), count)) return Error{"the member count is not a number"};
    if (count > kMaxMembers) return Error{"the member count is above " + std::to_string(kMaxMembers)};
    return static_cast<std::size_t>(count);
}

Result<std::vector<MemberEntry>> decode_table(std::string_view table) {
    std::vector<MemberEntry> members;
    members.reserve(table.size() / kEntrySize);
    // Trailing bytes too few to form a whole entry are skipped.
    for (std::size_t offset = 0; offset + kEntrySize <= table.size(); offset += kEntrySize) {
        MemberEntry member;
        std::string_view size_text = trim_blanks(table.substr(offset, kSizeWidth));
        if (!parse_digits(size_text, member.size))
            return Error{"member " + std::to_string(members.size() + 1) + " has a size that is not a number"};
        // Blanks at either end of a stored name are removed.
        member.name = std::string(trim_blanks(table.substr(offset + kSizeWidth, kNameWidth)));
        members.push_back(std::move(member));
    }
    return members;
}

} // namespace rova::package
