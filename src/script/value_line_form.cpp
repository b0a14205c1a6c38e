// Decoding value assignments at load: the statement and the target as programs of parts.
#include "script/value_line_form.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "base/limits.h"
#include "base/text.h"
#include "script/expressions.h"
#include "script/statement_split.h"

namespace rova {

bool is_plain_name(std::string_view name) {
    if (name.empty() || name.size() > limits::kVariableReferenceBytes || name[0] == '_') return false;
    for (char c : name) {
        if (c == '[' || c == ']' || c == marker::kGroupOpen || c == marker::kGroupClose ||
            c == marker::kEscape)
            return false;
    }
    return true;
}

namespace {

ValuePart part(ValueOp op, std::size_t offset, std::size_t length) {
    return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length) & 0x0FFFFFFFu,
            static_cast<std::uint32_t>(op)};
}

// Where a group may stand, which decides the groups it may hold.
enum class Place { Argument, Condition, Index };

// Reads one text (a statement or a target's index) into parts. Every group must close inside the text.
class PartReader {
  public:
    PartReader(std::string_view text, std::vector<ValuePart>& parts) : m_text(text), m_parts(parts) {}

    // Literal bytes from `from` up to `to`. With `fields` a separator and the bytes after it up to the
    // next are a FieldEnd of their own.
    void literal(std::size_t from, std::size_t to, bool fields = false) {
        std::size_t separator = from;
        while (fields && separator < to && m_text[separator] != marker::kSeparator)
            ++separator;
        if (!fields) separator = to;
        if (separator > from) m_parts.push_back(part(ValueOp::Literal, from, separator - from));
        while (separator < to) {
            std::size_t next = separator + 1;
            while (next < to && m_text[next] != marker::kSeparator)
                ++next;
            m_parts.push_back(part(ValueOp::FieldEnd, separator, next - separator));
            separator = next;
        }
    }

    // Literal runs and groups from `from` up to `to` (the whole run, no closer expected). With `fields`
    // the literal runs are cut into fields and every group counts as one value in `shape`.
    bool run(std::size_t from, std::size_t to, Place place, std::string* shape) {
        std::size_t at = from;
        while (at < to) {
            const std::size_t stop = next_marker(at, to);
            literal(at, stop, shape != nullptr);
            if (shape != nullptr) shape->append(m_text.substr(at, stop - at));
            if (stop == to) return true;
            if (m_text[stop] == marker::kGroupClose) return false; // a closer without its group
            at = stop;
            if (!group(at, place)) return false;
            if (shape != nullptr) *shape += 'v';
        }
        return true;
    }

  private:
    std::size_t next_marker(std::size_t from, std::size_t to) const {
        while (from < to && m_text[from] != marker::kGroupOpen && m_text[from] != marker::kGroupClose)
            ++from;
        return from;
    }

    // The group whose opener is at `at`; `at` moves past its closer.
    bool group(std::size_t& at, Place place) {
        if (at + 1 >= m_text.size() || m_depth == kValueGroupDepth) return false;
        ++m_depth;
        const bool known = group_of_kind(at, place);
        --m_depth;
        return known;
    }

    bool group_of_kind(std::size_t& at, Place place) {
        const char first = m_text[at + 1];
        if (first == marker::kCondition && place == Place::Argument) return condition(at);
        if (first == '&') return read(at, place);
        if (place == Place::Argument) return call(at);
        return false; // a dynamic name, a group in a group of a condition...: the general path
    }

    // A group holding an `s(...)` or `?(...)` statement.
    bool call(std::size_t& at) {
        std::size_t closer = at + 1;
        for (int depth = 1; closer < m_text.size(); ++closer) {
            if (m_text[closer] == marker::kGroupOpen) ++depth;
            if (m_text[closer] == marker::kGroupClose && --depth == 0) break;
        }
        if (closer >= m_text.size()) return false;
        m_parts.push_back(part(ValueOp::CallStart, at + 1, 2)); // with the command word and the opener
        ValueCommand command = ValueCommand::Value;
        int arguments_used = 0;
        if (!statement(at + 1, closer, command, arguments_used)) return false;
        m_parts.push_back(part(ValueOp::CallEnd, static_cast<std::size_t>(command),
                               static_cast<std::size_t>(arguments_used)));
        at = closer + 1;
        return true;
    }

  public:
    // The statement from `from` up to `to`: `s(...)` or `?(...)` whose split, every value standing as
    // one byte, is well formed and ends on a literal byte (the closer the split takes off).
    bool statement(std::size_t from, std::size_t to, ValueCommand& command, int& arguments_used) {
        const std::string_view text = m_text.substr(from, to - from);
        const std::size_t opener = text.find(marker::kOpen);
        if (opener != 1 || (text[0] != 's' && text[0] != '?') || text.back() == marker::kGroupClose)
            return false;
        std::string shape(text.substr(0, opener + 1)); // the command word and the opener go in by themselves
        if (!run(from + opener + 1, to, Place::Argument, &shape)) return false;

        std::array<std::string_view, limits::kKeywordFields> keywords{};
        std::array<std::string_view, limits::kArgumentFields> arguments{};
        int keywords_used = 0;
        bool well_formed = false;
        split_plain_statement(shape, keywords.data(), arguments.data(), keywords_used, arguments_used,
                              well_formed);
        if (!well_formed || keywords_used != 1) return false;
        command = text[0] == 's' ? ValueCommand::Value : ValueCommand::Choice;
        return true;
    }

  private:
    // `&name` or, outside an index, `&name[index]` with an index of literal bytes and plain reads that
    // ends on a literal ']'.
    bool read(std::size_t& at, Place place) {
        const std::size_t name_at = at + 2;
        std::size_t end = name_at;
        while (end < m_text.size() && m_text[end] != '[' && m_text[end] != marker::kGroupOpen &&
               m_text[end] != marker::kGroupClose)
            ++end;
        if (end >= m_text.size() || m_text[end] == marker::kGroupOpen) return false;
        const std::size_t name_length = end - name_at;
        if (!is_plain_name(m_text.substr(name_at, name_length))) return false;
        if (m_text[end] == marker::kGroupClose) {
            m_parts.push_back(part(ValueOp::Read, name_at, name_length));
            at = end + 1;
            return true;
        }
        if (place == Place::Index) return false;
        m_parts.push_back(part(ValueOp::IndexStart, end + 1, 0));
        std::size_t from = end + 1;
        for (;;) {
            const std::size_t stop = next_marker(from, m_text.size());
            if (stop == m_text.size()) return false;
            if (m_text[stop] == marker::kGroupClose) {
                if (stop == from || m_text[stop - 1] != ']') return false;
                literal(from, stop - 1);
                m_parts.push_back(part(ValueOp::ElementRead, name_at, name_length));
                at = stop + 1;
                return true;
            }
            literal(from, stop);
            from = stop;
            if (!group(from, Place::Index)) return false;
        }
    }

    bool condition(std::size_t& at) {
        const std::size_t start = m_parts.size();
        m_parts.push_back(part(ValueOp::ConditionStart, at + 2, 0));
        std::size_t from = at + 2;
        for (;;) {
            const std::size_t stop = next_marker(from, m_text.size());
            if (stop == m_text.size()) return false;
            literal(from, stop);
            if (m_text[stop] == marker::kGroupClose) {
                mark_comparison(start);
                m_parts.push_back(part(ValueOp::ConditionEnd, stop, 0));
                at = stop + 1;
                return true;
            }
            from = stop;
            if (!group(from, Place::Condition)) return false;
        }
    }

    // Turns the ConditionStart at `start` into a Comparison when the parts after it make one comparison
    // of the shapes ComparisonShape names.
    void mark_comparison(std::size_t start) {
        const std::span<const ValuePart> inside = std::span<const ValuePart>(m_parts).subspan(start + 1);
        auto is = [&](std::size_t n, ValueOp op) { return inside[n].kind() == op; };
        auto operators_in = [&](std::size_t n) {
            int operators = 0;
            for (const char c : m_text.substr(inside[n].offset, inside[n].length)) {
                if (is_condition_byte(c) && !is_condition_operator(c)) return -1; // a joiner
                if (is_condition_operator(c)) ++operators;
            }
            return operators;
        };
        auto literal_operator_at = [&](std::size_t n, std::size_t position) {
            return is_condition_operator(m_text[inside[n].offset + position]);
        };
        std::optional<ComparisonShape> shape;
        if (inside.size() == 2 && is(0, ValueOp::Read) && is(1, ValueOp::Literal) && operators_in(1) == 1 &&
            literal_operator_at(1, 0))
            shape = ComparisonShape::ReadThenLiteral;
        else if (inside.size() == 2 && is(0, ValueOp::Literal) && is(1, ValueOp::Read) &&
                 operators_in(0) == 1 && literal_operator_at(0, inside[0].length - 1))
            shape = ComparisonShape::LiteralThenRead;
        else if (inside.size() == 3 && is(0, ValueOp::Read) && is(1, ValueOp::Literal) &&
                 is(2, ValueOp::Read) && inside[1].length == 1 && operators_in(1) == 1)
            shape = ComparisonShape::ReadThenRead;
        if (shape)
            m_parts[start] =
                part(ValueOp::Comparison, m_parts[start].offset, static_cast<std::size_t>(*shape));
    }

    std::string_view m_text;
    std::vector<ValuePart>& m_parts;
    int m_depth = 0;
};

bool decode_statement(std::string_view statement, ValueLine& form, std::vector<ValuePart>& parts) {
    if (statement.size() > limits::kStatementBytes) return false;
    PartReader reader(statement, parts);
    int arguments_used = 0;
    ValueCommand command = ValueCommand::Value;
    if (!reader.statement(0, statement.size(), command, arguments_used)) return false;
    // The program ends on literal bytes with the closer, which a run of the line puts in after its steps:
    // a last field gives up its closer to a Literal of its own.
    ValuePart& last = parts.back();
    if (last.kind() == ValueOp::FieldEnd) {
        const ValuePart closer = part(ValueOp::Literal, last.offset + last.length - 1, 1);
        last.length = last.length - 1;
        parts.push_back(closer);
    }
    form.command = command;
    form.arguments_used = static_cast<std::uint8_t>(arguments_used);
    return true;
}

// The target: a plain name, or a plain name with an index of literal bytes and plain reads.
bool decode_target(std::string_view target, ValueLine& form, std::vector<ValuePart>& parts) {
    if (target.empty() || target.size() > limits::kVariableReferenceBytes) return false;
    if (is_plain_name(target)) {
        form.target_name_length = static_cast<std::uint8_t>(target.size());
        return true;
    }
    const std::size_t bracket = target.find('[');
    if (bracket == std::string_view::npos || target.back() != ']' ||
        !is_plain_name(target.substr(0, bracket)))
        return false;
    const std::size_t first = parts.size();
    PartReader reader(target, parts);
    if (!reader.run(bracket + 1, target.size() - 1, Place::Index, nullptr)) return false;
    form.indexed_target = true;
    if (parts.size() - first > UINT8_MAX) return false;
    form.target_name_length = static_cast<std::uint8_t>(bracket);
    form.target_parts_count = static_cast<std::uint8_t>(parts.size() - first);
    return true;
}

} // namespace

bool decode_value_line(std::string_view target, std::string_view statement, ValueLine& form,
                       std::vector<ValuePart>& parts, int& hint_slots) {
    const std::size_t first = parts.size();
    ValueLine decoded;
    decoded.parts_at = static_cast<std::uint32_t>(first);
    if (!decode_statement(statement, decoded, parts)) {
        parts.resize(first);
        return false;
    }
    if (parts.size() - first > UINT16_MAX) {
        parts.resize(first);
        return false;
    }
    decoded.parts_count = static_cast<std::uint16_t>(parts.size() - first);
    if (!decode_target(target, decoded, parts)) {
        parts.resize(first);
        return false;
    }
    auto reads_in = [&](std::size_t from, std::size_t to) {
        int reads = 0;
        for (std::size_t i = from; i < to; ++i)
            reads += parts[i].kind() == ValueOp::Read || parts[i].kind() == ValueOp::ElementRead ? 1 : 0;
        return reads;
    };
    const int statement_reads = reads_in(first, first + decoded.parts_count);
    if (statement_reads > UINT8_MAX) {
        parts.resize(first);
        return false;
    }
    decoded.statement_reads = static_cast<std::uint8_t>(statement_reads);
    decoded.hint_slots_at = static_cast<std::uint32_t>(hint_slots);
    hint_slots += 1 + statement_reads + reads_in(first + decoded.parts_count, parts.size());
    form = decoded;
    return true;
}

} // namespace rova
