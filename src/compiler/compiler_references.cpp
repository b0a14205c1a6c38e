// Variable reads: every `&` reference outside quotes becomes a nested group, and so does each reference
// inside the brackets of an index.
#include "compiler/compiler_internal.h"

namespace rova::compiler::detail {

namespace {

CompileResult copy_reference(std::string_view text, std::size_t& position, std::string& out, int nesting);

// Copies an index after its `[` up to and including the matching `]`. An index also ends, unclosed, at a
// separator, at the end of the group or list holding the reference, or at the end of the text.
CompileResult copy_index(std::string_view text, std::size_t& position, std::string& out, int nesting) {
    int groups = 0;
    long parentheses = 0;
    long brackets = 0;
    while (position < text.size()) {
        char c = text[position];
        if (c == kQuote) {
            std::size_t end = skip_quoted(text, position);
            out.append(text.substr(position, end - position));
            position = end;
            continue;
        }
        if (c == '&') {
            CompileResult result = copy_reference(text, position, out, nesting);
            if (result != CompileResult::Compiled) return result;
            continue;
        }
        if (groups == 0) {
            if (c == ']' && brackets == 0) {
                out += c;
                ++position;
                return CompileResult::Compiled;
            }
            if (c == ',' || c == '.' || c == marker::kSeparator || c == marker::kGroupClose ||
                (c == marker::kClose && parentheses == 0))
                return CompileResult::Compiled;
            if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (c == marker::kOpen)
                ++parentheses;
            else if (c == marker::kClose)
                --parentheses;
        }
        if (c == marker::kGroupOpen)
            ++groups;
        else if (c == marker::kGroupClose)
            --groups;
        out += c;
        ++position;
    }
    return CompileResult::Compiled;
}

// `position` is at an `&`; on return it is just past the reference.
CompileResult copy_reference(std::string_view text, std::size_t& position, std::string& out, int nesting) {
    std::size_t name_end = position + 1;
    while (name_end < text.size() && is_name_char(text[name_end]))
        ++name_end;
    bool indexed = name_end < text.size() && text[name_end] == '[';
    if (name_end == position + 1 && !indexed) {
        out += '&'; // a lone `&` names nothing and stays literal text
        ++position;
        return CompileResult::Compiled;
    }
    if (nesting >= kMaxNesting) return CompileResult::NestingTooDeep;
    out += marker::kGroupOpen;
    out.append(text.substr(position, name_end - position));
    position = name_end;
    if (indexed) {
        out += '[';
        ++position;
        CompileResult result = copy_index(text, position, out, nesting + 1);
        if (result != CompileResult::Compiled) return result;
    }
    out += marker::kGroupClose;
    return CompileResult::Compiled;
}

} // namespace

CompileResult convert_references(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size() + 8);
    for (std::size_t position = 0; position < text.size();) {
        char c = text[position];
        if (c == kQuote) {
            std::size_t end = skip_quoted(text, position);
            out.append(text.substr(position, end - position));
            position = end;
        } else if (c == '&') {
            CompileResult result = copy_reference(text, position, out, 0);
            if (result != CompileResult::Compiled) return result;
        } else {
            out += c;
            ++position;
        }
    }
    return CompileResult::Compiled;
}

} // namespace rova::compiler::detail
