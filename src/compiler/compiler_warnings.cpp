// Warnings: each line is compiled, its statements (the line's own and every call group) are read back
// from the image line, and the words are compared with the engine's word lists and the script's own
// functions, handlers and doevent names.
#include "compiler/warnings.h"

#include <algorithm>
#include <optional>
#include <set>
#include <span>

#include "compiler/compiler_internal.h"
#include "compiler/known_words.h"

namespace rova::compiler {

using namespace detail;

namespace {

// The blanks that normalise drops outside quotes. CR and LF are left out because line splitting
// has already removed them.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\x08';
}

// Bytes that make up a word: letters, digits, name characters and any byte of a UTF-8 sequence.
bool is_word_byte(char c) {
    // char may be signed, so UTF-8 bytes are tested through the unsigned cast; as plain char they
    // would be negative.
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '@' ||
           byte >= 0x80;
}

template <typename List>
bool contains(const List& list, std::string_view word) {
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

// The keyword words of one statement of an image line. `dynamic` when a word is built at run time.
struct StatementWords {
    std::vector<std::string> words;
    bool dynamic = false;
};

// Words are the runs between separator bytes, up to the first argument-list opener or the end. Any
// group byte before that makes the statement dynamic and stops the scan, leaving the words
// partial. A start at the end of the image yields one empty word, which find_warnings skips.
StatementWords keyword_words(std::string_view image, std::size_t start) {
    StatementWords statement;
    std::size_t word_start = start;
    for (std::size_t i = start;; ++i) {
        const bool at_end = i >= image.size() || image[i] == marker::kOpen;
        if (at_end || image[i] == marker::kSeparator) {
            statement.words.emplace_back(image.substr(word_start, i - word_start));
            if (at_end) break;
            word_start = i + 1;
        } else if (image[i] == marker::kGroupOpen || image[i] == marker::kGroupClose) {
            statement.dynamic = true;
            break;
        }
    }
    return statement;
}

// Where the statement of an image line starts: after an assignment target and its '='.
std::size_t statement_start(std::string_view image) {
    // Only a line starting with '&' is an assignment. Its target ends at the first '=' at group
    // depth 0, so an '=' inside an index group is passed over. Returns 0 when no such '=' exists,
    // so the whole line is then read as the statement.
    if (image.empty() || image[0] != '&') return 0;
    int depth = 0;
    for (std::size_t i = 1; i < image.size(); ++i) {
        if (image[i] == marker::kGroupOpen) ++depth;
        if (image[i] == marker::kGroupClose) --depth;
        if (image[i] == '=' && depth == 0) return i + 1;
    }
    return 0;
}

// The line's own statement first, then every call group (conditions and variable reads are no calls).
std::vector<StatementWords> statements_of(std::string_view image) {
    // Each group opener that is not followed by a condition byte or '&' begins a call, and its
    // keyword words run up to that call's own list opener.
    std::vector<StatementWords> statements{keyword_words(image, statement_start(image))};
    for (std::size_t i = 0; i + 1 < image.size(); ++i) {
        if (image[i] != marker::kGroupOpen) continue;
        const char first = image[i + 1];
        if (first == marker::kCondition || first == '&') continue;
        statements.push_back(keyword_words(image, i + 1));
    }
    return statements;
}

// Rebuilds the dotted source spelling for warning texts, e.g. {"a","b"} gives "a.b".
std::string source_form(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += '.';
        text += word;
    }
    return text;
}

// The script function an unknown statement calls: keyword words 1 to 4 joined by ':', without a
// leading '_'.
std::string function_name(const std::vector<std::string>& words) {
    // For example, {"_x","y","z","w","v"} gives "x:y:z:w": a fifth word is ignored and the leading
    // '_' is dropped.
    std::string name;
    for (std::size_t i = 0; i < words.size() && i < 4; ++i) {
        if (i > 0) name += ':';
        name += words[i];
    }
    if (!name.empty() && name[0] == '_') name.erase(0, 1);
    return name;
}

// Linear search. nullopt means the domain is not closed, so any second word is accepted.
std::optional<std::span<const std::string_view>> closed_words_of(std::string_view domain) {
    for (const known::ClosedDomain& closed : known::kClosedDomains) {
        if (closed.domain == domain) return closed.words;
    }
    return std::nullopt;
}

// Matches the event name itself, or the name followed by ':' and more. So for an event "e", "e:g"
// matches but "eg" does not.
bool is_raised_by_engine(std::string_view name) {
    for (std::string_view event : known::kEventNames) {
        // A window-scoped event of a named window comes as NAME:GROUP.
        if (name == event ||
            (name.size() > event.size() && name.starts_with(event) && name[event.size()] == ':'))
            return true;
    }
    return false;
}

// The two words around the first run of blanks that stands between words outside quotes.
std::optional<std::string> joined_words(std::string_view line) {
    // Finds the first run of blanks outside quotes with a word byte on both sides. It returns the
    // two words with the blanks between them: "ab cd(1)" gives "ab cd". A run not followed by a
    // word byte is jumped over whole.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == kQuote) {
            i = skip_quoted(line, i) - 1;
            continue;
        }
        if (!is_blank(line[i]) || i == 0 || !is_word_byte(line[i - 1])) continue;
        std::size_t after = i;
        while (after < line.size() && is_blank(line[after]))
            ++after;
        if (after >= line.size() || !is_word_byte(line[after])) {
            i = after - 1;
            continue;
        }
        std::size_t left = i;
        while (left > 0 && is_word_byte(line[left - 1]))
            --left;
        std::size_t right = after;
        while (right < line.size() && is_word_byte(line[right]))
            ++right;
        return std::string(line.substr(left, right - left));
    }
    return std::nullopt;
}

// The keyword part when it holds a double quote: the text before the argument list or '='.
std::optional<std::string> quoted_keyword_part(std::string_view line) {
    // Assignments (leading '&') have no keyword part. The scan stops at the first '(' or '='
    // outside quotes; skip_quoted keeps one inside quotes from ending the part early.
    std::size_t start = line.find_first_not_of(" \t\x08");
    if (start == std::string_view::npos || line[start] == '&') return std::nullopt;
    bool quote_seen = false;
    std::size_t i = start;
    for (; i < line.size() && line[i] != '(' && line[i] != '='; ++i) {
        if (line[i] == kQuote) {
            quote_seen = true;
            i = skip_quoted(line, i) - 1;
        }
    }
    if (!quote_seen) return std::nullopt;
    std::string_view part = line.substr(start, i - start);
    while (!part.empty() && is_blank(part.back()))
        part.remove_suffix(1);
    return std::string(part);
}

struct LineStatements {
    std::size_t line_number;
    std::vector<StatementWords> statements;
};

// Functions and doevent names declared by a line's own statement.
void add_declared_names(const StatementWords& own, ObjectNames& names) {
    // "function.end" and "function.exit" close or leave a function, so they declare nothing.
    if (own.words.size() >= 2 && own.words[0] == "function" && own.words[1] != "end" &&
        own.words[1] != "exit")
        names.functions.push_back(own.words[1]);
    if (own.words.size() >= 2 && own.words[0] == "doevent") names.doevents.push_back(own.words[1]);
    // A doevent whose name is made at run time may raise anything: no handler is then suspect.
    if (own.dynamic && own.words.size() == 1 && own.words[0] == "doevent") names.dynamic_doevent = true;
}

} // namespace

// The stored image is complemented, so it is turned back first. Each CR or LF is skipped singly,
// so the LF of a CR LF yields an empty line, which is ignored.
void add_image_names(std::string_view stored_image, ObjectNames& names) {
    std::string text(stored_image);
    complement(text);
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find_first_of("\r\n", position);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(position, end - position);
        if (!line.empty()) add_declared_names(keyword_words(line, statement_start(line)), names);
        position = end + 1;
    }
}

// Runs two passes. The first compiles each line, records the blank and quote warnings and collects
// every declared name. The second checks statements against the complete sets, so a call to a
// function declared further down is not flagged. Lines that do not compile, or give no image line,
// get no warnings at all.
std::vector<LineWarning> find_warnings(std::string_view source, const ObjectNames& elsewhere) {
    std::vector<LineWarning> warnings;
    std::vector<LineStatements> lines;
    ObjectNames names = elsewhere;

    for_each_source_line(source, [&](std::size_t line_number, std::string_view text) {
        CompiledLine compiled = compile_line(text);
        if (compiled.result != CompileResult::Compiled || !compiled.image) return;
        // The text checks look at the source without its comment, so words inside a comment never
        // warn.
        const std::string_view kept = cut_comment(text);
        if (auto words = joined_words(kept))
            warnings.push_back({line_number, WarningKind::BlanksJoinWords, *words});
        if (auto part = quoted_keyword_part(kept))
            warnings.push_back({line_number, WarningKind::QuoteInKeywordPart, *part});
        LineStatements line{line_number, statements_of(*compiled.image)};
        add_declared_names(line.statements.front(), names);
        lines.push_back(std::move(line));
    });
    // The transparent comparator lets contains look up the names without building extra strings.
    const std::set<std::string, std::less<>> functions(names.functions.begin(), names.functions.end());
    const std::set<std::string, std::less<>> doevents(names.doevents.begin(), names.doevents.end());
    const bool dynamic_doevent = names.dynamic_doevent;

    for (const LineStatements& line : lines) {
        for (std::size_t k = 0; k < line.statements.size(); ++k) {
            const StatementWords& statement = line.statements[k];
            const auto& words = statement.words;
            // A dynamic statement's words are only known at run time. An empty first word has
            // nothing to compare.
            if (statement.dynamic || words.empty() || words[0].empty()) continue;
            // A matching script function silences both the unknown-word and the unknown-sub-word
            // warnings.
            const bool calls_function = functions.contains(function_name(words));
            if (!contains(known::kDomainWords, words[0])) {
                if (!calls_function)
                    warnings.push_back({line.line_number, WarningKind::UnknownWord, source_form(words)});
                continue;
            }
            if (auto closed = closed_words_of(words[0])) {
                const std::string_view second =
                    words.size() >= 2 ? std::string_view(words[1]) : std::string_view();
                if (!contains(*closed, second) && !calls_function)
                    warnings.push_back({line.line_number, WarningKind::UnknownSubWord, source_form(words)});
                continue;
            }
            // Only the line's own `event.NAME` declares a handler.
            if (k == 0 && words[0] == "event" && words.size() >= 2 && words[1] != "end" &&
                words[1] != "exit" && !dynamic_doevent && !is_raised_by_engine(words[1]) &&
                !doevents.contains(words[1]))
                warnings.push_back({line.line_number, WarningKind::UnraisedEvent, std::string(words[1])});
        }
    }
    // The text warnings of a line were pushed in the first pass and its statement warnings in the
    // second. The stable sort orders everything by line while keeping that pass order within a
    // line.
    std::stable_sort(warnings.begin(), warnings.end(), [](const LineWarning& a, const LineWarning& b) {
        return a.line_number < b.line_number;
    });
    return warnings;
}

std::string describe(const LineWarning& warning) {
    const std::string& subject = warning.subject;
    switch (warning.kind) {
    case WarningKind::UnknownWord: {
        // The first word is the subject up to its first '.', or the whole subject when there is no
        // dot.
        std::string first = subject.substr(0, subject.find('.'));
        return "'" + subject + "': '" + first +
               "' is no command word, and no script function of the object has that name";
    }
    case WarningKind::UnknownSubWord: {
        // The sub-word lies between the first and second dots. A subject without a dot gives an
        // empty sub-word.
        std::size_t dot = subject.find('.');
        std::string domain = subject.substr(0, dot);
        std::string second = dot == std::string::npos ? std::string() : subject.substr(dot + 1);
        second = second.substr(0, second.find('.'));
        return "'" + subject + "': " + domain + " has no sub-command '" + second +
               "', and no script function of the object has that name";
    }
    case WarningKind::UnraisedEvent:
        return "a handler for event '" + subject +
               "', which nothing raises: the engine has no event of that name and no doevent names it";
    case WarningKind::BlanksJoinWords:
        return "'" + subject + "': blanks outside double quotes are dropped, so the words join; " +
               "put the text in double quotes";
    case WarningKind::QuoteInKeywordPart:
        return "'" + subject + "': a double quote in the keyword part is dropped and the words join";
    }
    // Reached only when kind holds a value outside the enumerators.
    return "unknown warning";
}

} // namespace rova::compiler
