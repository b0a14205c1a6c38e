// Layout of a package file: a 305-byte header, a 57-byte table entry per member, then the members' bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace rova::package {

// Header fields, in file order. Texts are zero-terminated when shorter than their field.
inline constexpr char kMarker = 'Q'; // written, never checked by a reader
inline constexpr std::size_t kMarkerOffset = 0;
inline constexpr std::size_t kFamilyOffset = 1;
inline constexpr std::size_t kFamilyWidth = 10;
inline constexpr std::size_t kObjectOffset = 11;
inline constexpr std::size_t kObjectWidth = 16;
inline constexpr std::size_t kParentOffset = 27;
inline constexpr std::size_t kParentWidth = 16;
inline constexpr std::size_t kShortOffset = 43;
inline constexpr std::size_t kShortWidth = 50;
inline constexpr std::size_t kLongOffset = 93;
inline constexpr std::size_t kLongWidth = 200;
inline constexpr std::size_t kCountOffset = 293;
inline constexpr std::size_t kCountWidth = 12; // digits, one zero byte, then spaces
inline constexpr std::size_t kHeaderSize = 305;

// One member table entry: size as digits then spaces, stored name then spaces.
inline constexpr std::size_t kSizeWidth = 12;
inline constexpr std::size_t kNameWidth = 45;
inline constexpr std::size_t kEntrySize = kSizeWidth + kNameWidth;

// The builder refuses a folder that yields this many members; the reader accepts a count up to it.
inline constexpr std::size_t kMaxMembers = 5000;
// A file name of this length or longer is never packed (result 5).
inline constexpr std::size_t kMaxNameLength = 45;

// A stored name ending in this suffix holds a codec stream; the file on disk drops the suffix.
inline constexpr std::string_view kCompressedSuffix = "__";

// Extensions of already-compressed media, stored as is. Tested as a plain substring of this whole text,
// so ".m", ".a" and the empty extension count as listed too.
inline constexpr std::string_view kUncompressedTypes =
    ".vop^^.jpg^^.mp^^.flv^^.mp4^^.wma^^.gif^^.swf^^.pdf^^.wmv^^.avi^^.qt^^.asf^^.divx^^.ivf^^.mov^^.mpg^^"
    ".mpeg^^.rm^^.viv^^.ram^^.ra";

// Never packed; script sources only on request.
inline constexpr std::string_view kDefinitionExtension = ".def";
inline constexpr std::string_view kSourceExtension = ".z";

// Build results, as the vop domain hands them to scripts.
enum BuildCode : int {
    kBuildDone = 0,
    kBuildCannotCreate = 1,
    kBuildTooManyMembers = 2,
    kBuildCannotOpenMember = 3,
    kBuildBadName = 5,
};

} // namespace rova::package
