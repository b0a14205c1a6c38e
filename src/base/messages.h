// Every fixed sentence the interpreter reports, byte for byte as scripts have always seen them.
#pragma once

#include <string_view>

namespace rova::msg {

// Ends with a colon and a space, so the text it introduces is appended straight after it; dropping
// the trailing space would join the two.
inline constexpr std::string_view kSyntaxCheck =
    "An error has occured. Check syntaxe for the following line : ";
// One sentence for three causes, so this text alone cannot tell a script which of them happened.
inline constexpr std::string_view kUnknownKeyword = "Syntax Error or Unknown keyword or function";
inline constexpr std::string_view kEndOfCode =
    "Code structure error : end of code found before end of event.";
// Also covers several causes (bad index, index out of bound, unknown variable, unknown variable
// command) in one fixed text.
inline constexpr std::string_view kInvalidIndex =
    "Invalid variable index, index out of bound or unknown variable command.";
inline constexpr std::string_view kInvalidDynamicName =
    "Invalid dynamic name. Dynamic naming variable does not exists.";
inline constexpr std::string_view kBadCondition =
    "Cannot evaluate conditional expression. Check syntaxe and parenthesis.";
inline constexpr std::string_view kWhileEnd = "Error while/end";
inline constexpr std::string_view kTooManyWhiles = "Too many whiles";
inline constexpr std::string_view kForNext = "Error for/next";
inline constexpr std::string_view kTooManyFors = "Too many Fors";
inline constexpr std::string_view kMisplacedFunctionEnd = "Misplaced Function.End";
// Ends in " : " like kSyntaxCheck: the command text follows directly.
inline constexpr std::string_view kIncompleteCommand = "Unknown or incomplete command : ";
inline constexpr std::string_view kCannotAllocate =
    "Sorry, cannot allocate memory. Close applications or restart your computer.";
inline constexpr std::string_view kInvalidImage = "Invalid image.";
// The trailing space separates the sentence from whatever is appended after it, such as the image
// name.
inline constexpr std::string_view kImageNotFound = "Image cannot be found : ";
inline constexpr std::string_view kImageNotLoaded =
    "The image has not been loaded, probably because used by another application.";
// Ends with a space; the file name is expected right after it, with no separator added by the
// caller.
inline constexpr std::string_view kCannotFindFile = "Cannot find file ";
inline constexpr std::string_view kImageMustBeBmpOrJpg = "Image must be .bmp or .jpg file.";
inline constexpr std::string_view kWindowIndexInvalid = "The window index is invalid.";
// A suffix, not a sentence: it starts with a space so that it reads correctly after a name, as in
// "X cannot be found.".
inline constexpr std::string_view kCannotBeFound = " cannot be found.";
inline constexpr std::string_view kInvalidBrowser = "Invalid browser ID.";
inline constexpr std::string_view kInvalidBrowserParent =
    "Invalid parent ID. Browser must be child of a valid window ID.";
inline constexpr std::string_view kInvalidChannel = "Invalid Channel ID or unknown keyword.";
inline constexpr std::string_view kChannelNotOpen =
    "Invalid channel ID. Channel not created or has been closed.";
// The valid IDs 0 to 3 are written into the text itself, so it must change along with any check on
// that range.
inline constexpr std::string_view kInvalidParamId = "Invalid param ID (must be 0, 1, 2 or 3)";
inline constexpr std::string_view kEventsNestedTooDeep =
    "Too many events started one inside another; the event was not run.";
inline constexpr std::string_view kCannotReadFile = "Cannot read file.";
inline constexpr std::string_view kCannotWriteFile = "Cannot write file.";
inline constexpr std::string_view kCannotMergeFile = "Cannot merge file.";

// Follows every field of an error report.
inline constexpr std::string_view kReportSeparator = "\x5E\xA8\x7E\x5E\x7E";

} // namespace rova::msg
