#include "script/source_form.h"

#include <vector>

#include "base/text.h"

namespace rova {

namespace {

// The bytes the compiler puts in place of the condition operators.
std::string_view operator_text(char c) {
    switch (c) {
    case '\x01':
        return "<>";
    case '\x02':
        return "<";
    case '\x03':
        return ">";
    case '\x04':
        return "=";
    case '\x05':
        return "<=";
    case '\x06':
        return ">=";
    case '\x08':
        return "&&";
    case '\x09':
        return "||";
    default:
        return {};
    }
}

// A statement, or a group inside one: whether its argument list has begun, and whether it is a
// condition (where the operator bytes live).
struct Context {
    bool in_arguments = false;
    bool condition = false;
};

void append_rendered(std::string& out, std::string_view text, bool arguments_only) {
    std::vector<Context> contexts{{arguments_only, false}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        Context& context = contexts.back();
        if (c == marker::kEscape) {
            // An escaped byte is text: it stands as it is.
            if (i + 1 < text.size()) out += text[++i];
        } else if (c == marker::kGroupOpen) {
            const bool condition = i + 1 < text.size() && text[i + 1] == marker::kCondition;
            const bool variable = i + 1 < text.size() && text[i + 1] == '&';
            contexts.push_back({condition || variable, condition});
            if (condition) ++i;
        } else if (c == marker::kGroupClose) {
            if (contexts.size() > 1) contexts.pop_back();
        } else if (c == marker::kOpen) {
            context.in_arguments = true;
            out += '(';
        } else if (c == marker::kClose) {
            out += ')';
        } else if (c == marker::kSeparator) {
            out += context.in_arguments ? ',' : '.';
        } else if (std::string_view op = context.condition ? operator_text(c) : std::string_view();
                   !op.empty()) {
            out += op;
        } else {
            out += c;
        }
    }
}

} // namespace

std::string source_form(std::string_view target, std::string_view statement) {
    std::string out;
    if (target.empty()) {
        append_rendered(out, statement, false);
        return out;
    }
    out += '&';
    append_rendered(out, target, true);
    out += '=';
    // An assignment compiles to the `s` statement: its one argument is the value as written.
    constexpr std::string_view kSetHead = "s\x8F";
    if (statement.starts_with(kSetHead) && statement.ends_with(marker::kClose))
        append_rendered(out, statement.substr(kSetHead.size(), statement.size() - kSetHead.size() - 1), true);
    else
        append_rendered(out, statement, false);
    return out;
}

} // namespace rova
