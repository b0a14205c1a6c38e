// Steps of compiling one line, shared by the compiler's source files; not for use elsewhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "compiler/compiler.h"

namespace rova::compiler::detail {

inline constexpr char kQuote = '"';
inline constexpr char kQuoteStandIn = '\x0C'; // becomes a literal double quote in the image
inline constexpr char kAnd = '\x08';          // the condition byte for "&&"

inline bool is_lower_letter(char c) {
    return c >= 'a' && c <= 'z';
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Characters of a variable name after `&` (before any index in brackets).
inline bool is_name_char(char c) {
    return is_lower_letter(c) || is_digit(c) || c == '_' || c == ':' || c == '@';
}

// Calls `visit(line_number, text)` for every source line (1-based; lines end at CR LF, LF or CR), after
// skipping a leading UTF-8 byte order mark.
template <typename Visit>
void for_each_source_line(std::string_view source, Visit visit) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (source.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        source.remove_prefix(kByteOrderMark.size());
    std::size_t line_number = 0;
    std::size_t position = 0;
    while (position < source.size()) {
        std::size_t end = source.find_first_of("\r\n", position);
        if (end == std::string_view::npos) end = source.size();
        visit(++line_number, source.substr(position, end - position));
        position = end;
        if (position < source.size()) position += source.substr(position, 2) == "\r\n" ? 2 : 1;
    }
}

// Index just past the double quote that closes the quote opened at `open`, or text.size() when unclosed.
std::size_t skip_quoted(std::string_view text, std::size_t open);

// Every occurrence of `source` outside double quotes becomes the byte `byte`.
std::string replace_outside_quotes(std::string_view text, std::string_view source, char byte);

// Steps 2 to 5: comment, quote and parenthesis checks, blanks, case, parentheses, "&&" and the constants.
std::string_view cut_comment(std::string_view line);
CompileResult check_quotes_and_parentheses(std::string_view line);
std::string normalise(std::string_view line);
std::string replace_constants(std::string_view text);

// Steps 8 and 9: splits an argument list body into arguments, turning calls into nested groups at every
// depth. `position` is just after the list's opener; on return it is just after the closer (or at the end).
struct ArgumentList {
    std::vector<std::string> arguments;
    std::size_t end = 0;
    bool closed = false; // a closing 0x90 ended the list (rather than the end of the text)
};
CompileResult split_arguments(std::string_view text, std::size_t position, ArgumentList& list);

// Conditions: operator bytes outside quotes, in the documented order, then the condition group.
std::string replace_operators(std::string_view text);
std::string make_condition(std::string_view text);
// Step 12's last part: the first argument of every `?` call that is not yet a condition becomes one.
std::string mark_question_conditions(std::string_view line);

// Step 11: every `&` reference outside quotes becomes a variable-read group.
CompileResult convert_references(std::string_view text, std::string& out);

} // namespace rova::compiler::detail
