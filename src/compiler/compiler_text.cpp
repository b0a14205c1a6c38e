// The compiler's first pass over a source line: comment, checks, blanks, case, parentheses and constants.
#include "compiler/compiler_internal.h"

#include <array>

#include "base/escape.h"

namespace rova::compiler::detail {

std::size_t skip_quoted(std::string_view text, std::size_t open) {
    std::size_t close = text.find(kQuote, open + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
}

std::string replace_outside_quotes(std::string_view text, std::string_view source, char byte) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == kQuote) {
            std::size_t end = skip_quoted(text, i);
            out.append(text.substr(i, end - i));
            i = end;
        } else if (text.substr(i, source.size()) == source) {
            out += byte;
            i += source.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string_view cut_comment(std::string_view line) {
    // Only the first slash outside quotes decides: when it does not start "//", nothing is cut at all.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == kQuote) {
            quoted = !quoted;
        } else if (!quoted && line[i] == '/') {
            if (i + 1 < line.size() && line[i + 1] == '/') return line.substr(0, i);
            return line;
        }
    }
    return line;
}

CompileResult check_quotes_and_parentheses(std::string_view line) {
    bool quoted = false;
    bool unrepresentable = false;
    long depth = 0;
    for (char c : line) {
        // The loader ends an image line at CR or LF and keeps its texts NUL-terminated.
        if (c == '\0' || (quoted && (c == '\r' || c == '\n'))) unrepresentable = true;
        if (c == kQuote)
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')')
            --depth;
    }
    if (quoted) return CompileResult::UnclosedQuote;
    if (depth != 0) return CompileResult::UnbalancedParentheses;
    if (unrepresentable) return CompileResult::UnrepresentableByte;
    return CompileResult::Compiled;
}

std::string normalise(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        char c = line[i];
        if (c == kQuote) {
            std::size_t end = skip_quoted(line, i);
            out.append(line.substr(i, end - i));
            i = end;
            continue;
        }
        ++i;
        // Deliberate: a tab is a blank everywhere outside quotes, so tab-indented lines (assignments
        // included) compile like space-indented ones. Line breaks cannot live inside an image line.
        if (c == ' ' || c == '\x08' || c == '\t' || c == '\r' || c == '\n') continue;
        if (needs_escape(c)) {
            // A marker byte written in the source is part of a character (0x8E..0x90 end many UTF-8
            // letters): it becomes quoted text, which keeps every byte.
            out += kQuote;
            out += c;
            out += kQuote;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '(')
            c = marker::kOpen;
        else if (c == ')')
            c = marker::kClose;
        out += c;
    }
    return out;
}

namespace {

// Neighbours that keep true/false/null from being a whole word: name characters, so `&true` stays a variable.
bool joins_word(char c) {
    return is_name_char(c) || c == '&';
}

struct WordConstant {
    std::string_view word;
    std::string_view replacement;
};

constexpr std::array<WordConstant, 3> kWordConstants = {{
    {"false", "0"},
    {"true", "1"},
    {"null", ""},
}};

} // namespace

std::string replace_constants(std::string_view source) {
    std::string text = replace_outside_quotes(source, "&&", kAnd);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == kQuote) {
            std::size_t end = skip_quoted(text, i);
            out.append(std::string_view(text).substr(i, end - i));
            i = end;
            continue;
        }
        bool replaced = false;
        // Never at the very start of the line: there the word is a keyword.
        if (i > 0 && !joins_word(text[i - 1])) {
            for (const auto& constant : kWordConstants) {
                std::size_t after = i + constant.word.size();
                if (std::string_view(text).substr(i, constant.word.size()) == constant.word &&
                    (after == text.size() || !joins_word(text[after]))) {
                    out.append(constant.replacement);
                    i = after;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

} // namespace rova::compiler::detail
