// Conditions: the operator bytes, the condition group, and the first argument of every `?` call.
#include "compiler/compiler_internal.h"

#include <algorithm>
#include <array>

namespace rova::compiler::detail {

namespace {

struct OperatorByte {
    std::string_view source;
    char byte;
};

// Replaced one after the other in this order: "<>=" therefore becomes "<" then 0x06, and then 0x02 0x06.
constexpr std::array<OperatorByte, 10> kOperators = {{
    {"<=", '\x05'},
    {">=", '\x06'},
    {"<>", '\x01'},
    {"!=", '\x01'},
    {"<", '\x02'},
    {">", '\x03'},
    {"&&", '\x08'},
    {"||", '\x09'},
    {"==", '\x04'},
    {"=", '\x04'},
}};

struct Span {
    std::size_t start;
    std::size_t end;
};

// Where the first argument of each `?` call starts and ends. It ends at the first 0x8E or at the call's
// closing 0x90 that stands outside any nested group (or where the group holding the call ends), so a call
// inside the condition keeps its own separators. The spans nest like the groups do.
std::vector<Span> find_question_arguments(std::string_view line) {
    struct Open {
        std::size_t start;
        std::size_t level;
        long depth; // parenthesis depth, at its group level, just inside the `?` call
    };
    std::vector<Span> spans;
    std::vector<Open> open;
    std::vector<long> depth_at_level{0};
    auto close_while = [&](std::size_t at, auto matches) {
        while (!open.empty() && matches(open.back())) {
            spans.push_back({open.back().start, at});
            open.pop_back();
        }
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        std::size_t level = depth_at_level.size() - 1;
        if (c == kQuote) {
            i = skip_quoted(line, i) - 1;
        } else if (c == '?' && i + 1 < line.size() && line[i + 1] == marker::kOpen) {
            bool condition_already =
                i + 3 < line.size() && line[i + 2] == marker::kGroupOpen && line[i + 3] == marker::kCondition;
            if (!condition_already) open.push_back({i + 2, level, depth_at_level[level] + 1});
        } else if (c == marker::kOpen) {
            ++depth_at_level[level];
        } else if (c == marker::kClose) {
            long depth = depth_at_level[level];
            close_while(i, [&](const Open& o) { return o.level == level && o.depth == depth; });
            --depth_at_level[level];
        } else if (c == marker::kSeparator) {
            close_while(i, [&](const Open& o) { return o.level == level; });
        } else if (c == marker::kGroupOpen) {
            depth_at_level.push_back(0);
        } else if (c == marker::kGroupClose) {
            close_while(i, [&](const Open& o) { return o.level == level; });
            if (level > 0) depth_at_level.pop_back();
        }
    }
    close_while(line.size(), [](const Open&) { return true; });
    return spans;
}

} // namespace

std::string replace_operators(std::string_view text) {
    std::string out(text);
    for (const auto& op : kOperators)
        out = replace_outside_quotes(out, op.source, op.byte);
    return out;
}

std::string make_condition(std::string_view text) {
    std::string out;
    out += marker::kGroupOpen;
    out += marker::kCondition;
    out += replace_operators(text);
    out += marker::kGroupClose;
    return out;
}

std::string mark_question_conditions(std::string_view line) {
    std::vector<Span> spans = find_question_arguments(line);
    if (spans.empty()) return std::string(line);

    // Insert the group bytes: at one position, groups that end there close before a group opens there.
    struct Insert {
        std::size_t at;
        int order; // 0: end of a group opened earlier, 1: start, 2: end of an empty group
    };
    std::vector<Insert> inserts;
    inserts.reserve(spans.size() * 2);
    for (const Span& span : spans) {
        inserts.push_back({span.start, 1});
        inserts.push_back({span.end, span.end == span.start ? 2 : 0});
    }
    std::stable_sort(inserts.begin(), inserts.end(), [](const Insert& a, const Insert& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });

    // First the group bytes, remembering where each outermost condition's text lies in `marked`.
    std::string marked;
    marked.reserve(line.size() + spans.size() * 3);
    std::vector<Span> outermost;
    std::size_t copied = 0;
    int open = 0;
    std::size_t region_start = 0;
    for (const Insert& insert : inserts) {
        marked.append(line.substr(copied, insert.at - copied));
        copied = insert.at;
        if (insert.order == 1) {
            marked += marker::kGroupOpen;
            marked += marker::kCondition;
            if (open++ == 0) region_start = marked.size();
        } else {
            if (--open == 0) outermost.push_back({region_start, marked.size()});
            marked += marker::kGroupClose;
        }
    }
    marked.append(line.substr(copied));

    // Then the operator bytes, inside the outermost conditions only (inner ones lie within them, and no
    // operator straddles a group byte: spans start after 0x8F and end before 0x8E, 0x90 or 0x0F).
    std::string out;
    out.reserve(marked.size());
    std::size_t done = 0;
    for (const Span& region : outermost) {
        out.append(marked, done, region.start - done);
        out += replace_operators(std::string_view(marked).substr(region.start, region.end - region.start));
        done = region.end;
    }
    out.append(marked, done, std::string::npos);
    return out;
}

} // namespace rova::compiler::detail
