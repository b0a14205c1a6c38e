// Compile line: the source form of one statement becomes its image line, in the documented order of steps.
#include "compiler/compiler.h"

#include "base/escape.h"
#include "compiler/compiler_internal.h"

namespace rova::compiler {

using namespace detail;

namespace {

// One statement taken apart: the assignment target (without `&` and `=`), keyword words and arguments.
struct Statement {
    std::optional<std::string> target;
    std::vector<std::string> words;
    std::vector<std::string> arguments;
};

CompiledLine failure(CompileResult result) {
    return {result, std::nullopt};
}

// Step 6: a line that starts with `&` and reaches `=` before any 0x8F is an assignment; its position.
std::optional<std::size_t> assignment_equals(std::string_view text) {
    if (text.empty() || text[0] != '&') return std::nullopt;
    for (std::size_t i = 1; i < text.size();) {
        if (text[i] == kQuote) {
            i = skip_quoted(text, i);
            continue;
        }
        if (text[i] == '=') return i;
        if (text[i] == marker::kOpen) return std::nullopt;
        ++i;
    }
    return std::nullopt;
}

// Steps 6 to 9: target, keyword words and arguments (calls inside arguments already nested groups).
CompileResult take_apart(std::string_view text, Statement& statement) {
    std::size_t arguments_from = 0;
    bool explicit_list = false;
    bool has_list = true;
    if (auto equals = assignment_equals(text)) {
        statement.target = std::string(text.substr(1, *equals - 1));
        statement.words = {"s"};
        arguments_from = *equals + 1;
    } else {
        std::string word;
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (c == kQuote) {
                std::size_t end = skip_quoted(text, i);
                word.append(text.substr(i, end - i));
                i = end - 1;
            } else if (c == '.') {
                statement.words.push_back(std::move(word));
                word.clear();
            } else if (c == marker::kOpen || c == '=') {
                break;
            } else if (c == marker::kClose || c == ',') {
                return CompileResult::BadKeywordPart;
            } else {
                word += c;
            }
        }
        statement.words.push_back(std::move(word));
        has_list = i < text.size();
        explicit_list = has_list && text[i] == marker::kOpen;
        arguments_from = i + 1;
    }
    if (!has_list) return CompileResult::Compiled;

    ArgumentList list;
    CompileResult result = split_arguments(text, arguments_from, list);
    if (result != CompileResult::Compiled) return result;
    if (explicit_list && !list.closed) return CompileResult::UnbalancedParentheses;
    // Deliberate: text after the argument list's closing parenthesis is refused, not silently dropped.
    if (list.end != text.size()) return CompileResult::BadKeywordPart;
    statement.arguments = std::move(list.arguments);
    return CompileResult::Compiled;
}

void drop_leading_ampersand(std::string& argument) {
    if (!argument.empty() && argument[0] == '&') argument.erase(0, 1);
}

// Step 10: `if`, `while`, `for` and `function` declarations.
CompileResult apply_special_forms(Statement& statement) {
    const std::string& first = statement.words.front();
    bool one_word = statement.words.size() == 1;
    std::size_t count = statement.arguments.size();
    if (first == "if" && count != 1 &&
        (one_word || (statement.words[1] != "else" && statement.words[1] != "end")))
        return CompileResult::BadIf;
    if (first == "for" && one_word && count == 0) return CompileResult::ForWithoutArgument;
    if ((first == "if" || first == "while") && one_word && count == 1)
        statement.arguments[0] = make_condition(statement.arguments[0]);
    if (first == "for" && one_word) drop_leading_ampersand(statement.arguments[0]);
    if (first == "function" && !one_word && statement.words[1] != "exit" && statement.words[1] != "end") {
        for (auto& argument : statement.arguments)
            drop_leading_ampersand(argument);
    }
    return CompileResult::Compiled;
}

// Step 11 over every part of the statement.
CompileResult convert_all_references(Statement& statement) {
    std::string converted;
    auto convert = [&](std::string& part) {
        CompileResult result = convert_references(part, converted);
        part.swap(converted);
        return result;
    };
    if (statement.target) {
        if (auto result = convert(*statement.target); result != CompileResult::Compiled) return result;
    }
    for (auto* parts : {&statement.words, &statement.arguments}) {
        for (auto& part : *parts) {
            if (auto result = convert(part); result != CompileResult::Compiled) return result;
        }
    }
    return CompileResult::Compiled;
}

// Step 12, first half: join the parts, then unquoted dots and commas become separators.
std::string join(const Statement& statement) {
    std::string line;
    if (statement.target) {
        line += '&';
        line += *statement.target;
        line += '=';
    }
    for (std::size_t i = 0; i < statement.words.size(); ++i) {
        if (i > 0) line += marker::kSeparator;
        line += statement.words[i];
    }
    line += marker::kOpen;
    for (std::size_t i = 0; i < statement.arguments.size(); ++i) {
        if (i > 0) line += marker::kSeparator;
        line += statement.arguments[i];
    }
    line += marker::kClose;
    for (std::size_t i = 1; i < line.size();) {
        if (line[i] == kQuote) {
            i = skip_quoted(line, i);
            continue;
        }
        if (line[i] == '.' || line[i] == ',') line[i] = marker::kSeparator;
        ++i;
    }
    return line;
}

// Step 13: quotes go, and the quote stand-in becomes a real double quote. Quoted text keeps every
// byte: one that the image would read as a marker (or the escape byte itself) is written escaped, so a
// line without such bytes in quotes compiles as it always did.
std::string finish(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    bool quoted = false;
    for (char c : line) {
        if (c == kQuote) {
            quoted = !quoted;
            continue;
        }
        if (quoted && needs_escape(c)) out += marker::kEscape;
        out += c == kQuoteStandIn ? kQuote : c;
    }
    return out;
}

} // namespace

std::string_view describe(CompileResult result) {
    switch (result) {
    case CompileResult::Compiled:
        return "compiled";
    case CompileResult::NoVariable:
        return "no variable of that name";
    case CompileResult::UnclosedQuote:
        return "a double quote is not closed";
    case CompileResult::UnbalancedParentheses:
        return "parentheses outside quotes do not balance";
    case CompileResult::LineTooLong:
        return "the line is longer than 511999 bytes";
    case CompileResult::NestingTooDeep:
        return "calls or variable references nest deeper than 256 levels";
    case CompileResult::UnrepresentableByte:
        return "the line holds a NUL byte or a line break inside quotes, which no image line can carry";
    case CompileResult::BadKeywordPart:
        return "the keyword part is followed by something other than (, = or the end of the line";
    case CompileResult::BadIf:
        return "if with a second keyword word other than else or end and not exactly one argument";
    case CompileResult::ForWithoutArgument:
        return "for with no argument";
    }
    return "unknown result";
}

CompiledLine compile_line(std::string_view source) {
    // Step 1: the source must fit the work buffer.
    if (source.size() > kMaxLineLength) return failure(CompileResult::LineTooLong);
    // Steps 2 and 3.
    std::string_view line = cut_comment(source);
    if (auto result = check_quotes_and_parentheses(line); result != CompileResult::Compiled)
        return failure(result);
    // Step 4: a line with nothing left compiles to no image line.
    std::string text = normalise(line);
    if (text.empty()) return {CompileResult::Compiled, std::nullopt};
    // Step 5.
    text = replace_constants(text);
    // Steps 6 to 11.
    Statement statement;
    if (auto result = take_apart(text, statement); result != CompileResult::Compiled) return failure(result);
    if (auto result = apply_special_forms(statement); result != CompileResult::Compiled)
        return failure(result);
    if (auto result = convert_all_references(statement); result != CompileResult::Compiled)
        return failure(result);
    // Steps 12 and 13.
    std::string image = finish(mark_question_conditions(join(statement)));
    if (image.size() > kMaxLineLength) return failure(CompileResult::LineTooLong);
    return {CompileResult::Compiled, std::move(image)};
}

void complement(std::string& bytes) {
    for (char& c : bytes)
        c = static_cast<char>(~static_cast<unsigned char>(c));
}

} // namespace rova::compiler
