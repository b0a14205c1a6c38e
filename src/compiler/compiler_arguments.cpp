// Splits an argument list and turns every call inside an argument into a nested group, at every depth.
#include "compiler/compiler_internal.h"

#include <algorithm>
#include <cstdint>

namespace rova::compiler::detail {

namespace {

// Bytes at which the look-ahead from a word start stops: the list's own structure, and the comparison
// and logical operators. Deliberate: the operators stop it too, because a keyword part never holds them;
// without that, `if(yes=str.lower(&a))` would wrap `yes=str.lower(...)` as one call.
bool stops_look_ahead(char c) {
    switch (c) {
    case marker::kOpen:
    case marker::kClose:
    case ',':
    case '=':
    case '<':
    case '>':
    case '!':
    case '|':
    case kAnd:
        return true;
    default:
        return false;
    }
}

// A byte before a word that keeps the word from beginning a call.
bool continues_word(char c) {
    return is_lower_letter(c) || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '.' || c == '_' || c == '&' ||
           c == '@' || c == ':' || c == marker::kGroupOpen;
}

class ArgumentWalker {
  public:
    explicit ArgumentWalker(std::string_view text) : m_text(text) {
        // The look-ahead positions are found once, so every word start answers in logarithmic time and a
        // long run of plain words cannot make the walk quadratic.
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == kQuote) {
                i = skip_quoted(text, i);
                continue;
            }
            if (stops_look_ahead(text[i])) m_stops.push_back(static_cast<std::uint32_t>(i));
            ++i;
        }
    }

    // Copies a list body from `position` into `out` until the list's closer at depth 0 (consumed, not
    // copied) or the end of the text. With `split`, depth-0 commas end arguments instead of being copied.
    CompileResult walk(std::size_t& position, std::string& out, std::vector<std::string>* split, int nesting,
                       bool& closed) {
        int depth = 0;
        closed = false;
        while (position < m_text.size()) {
            char c = m_text[position];
            if (c == kQuote) {
                std::size_t end = skip_quoted(m_text, position);
                out.append(m_text.substr(position, end - position));
                position = end;
                continue;
            }
            if (c == marker::kClose && depth == 0) {
                ++position;
                closed = true;
                return CompileResult::Compiled;
            }
            if (c == ',' && depth == 0 && split != nullptr) {
                split->push_back(std::move(out));
                out.clear();
                ++position;
                continue;
            }
            if (begins_call(position)) {
                std::size_t open = next_stop(position);
                if (open < m_text.size() && m_text[open] == marker::kOpen) {
                    if (nesting >= kMaxNesting) return CompileResult::NestingTooDeep;
                    out += marker::kGroupOpen;
                    out.append(m_text.substr(position, open - position));
                    out += marker::kOpen;
                    position = open + 1;
                    bool inner_closed = false;
                    CompileResult inner = walk(position, out, nullptr, nesting + 1, inner_closed);
                    if (inner != CompileResult::Compiled) return inner;
                    out += marker::kClose;
                    out += marker::kGroupClose;
                    continue;
                }
            }
            if (c == marker::kOpen)
                ++depth;
            else if (c == marker::kClose)
                --depth;
            out += c;
            ++position;
        }
        return CompileResult::Compiled;
    }

  private:
    bool begins_call(std::size_t position) const {
        char c = m_text[position];
        if (!is_lower_letter(c) && c != '?') return false;
        return position == 0 || !continues_word(m_text[position - 1]);
    }

    std::size_t next_stop(std::size_t position) const {
        auto it = std::lower_bound(m_stops.begin(), m_stops.end(), static_cast<std::uint32_t>(position));
        return it == m_stops.end() ? m_text.size() : *it;
    }

    std::string_view m_text;
    std::vector<std::uint32_t> m_stops;
};

} // namespace

CompileResult split_arguments(std::string_view text, std::size_t position, ArgumentList& list) {
    list.arguments.clear();
    bool empty_list = position >= text.size() || text[position] == marker::kClose;
    ArgumentWalker walker(text);
    std::string current;
    CompileResult result = walker.walk(position, current, &list.arguments, 0, list.closed);
    if (result != CompileResult::Compiled) return result;
    if (empty_list)
        list.arguments.clear(); // "()" and an empty tail hold no argument at all
    else
        list.arguments.push_back(std::move(current));
    list.end = position;
    return CompileResult::Compiled;
}

} // namespace rova::compiler::detail
