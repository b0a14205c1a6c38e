// Value assignments run from their decoded form.
#include "script/value_lines.h"

#include <array>
#include <cstring>

#include "base/escape.h"
#include "base/text_copy.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/runtime_words.h"

namespace rova {

namespace {

// Argument field n (from 0) of a statement put together in `text` from `start` up to `end` (its command
// word, the opener, the fields with their separators, the closer), as the split cuts it; `ends` holds
// where each field but the last ends, as offsets in `text`. Empty beyond the fields used.
std::string_view argument_of(const char* text, std::size_t start, std::size_t end, const std::uint32_t* ends,
                             std::size_t used, std::size_t n) {
    if (n >= used) return {};
    const std::size_t from = n == 0 ? start + 2 : ends[n - 1] + 1;
    const std::size_t to = n + 1 == used ? end - 1 : ends[n];
    return std::string_view(text + from, to - from);
}

// What `s` or `?` gives for its first three argument fields. `digits` receives a number's text.
std::string_view command_value(ValueCommand command, const std::array<std::string_view, 3>& arguments,
                               char (&digits)[12]) {
    if (command == ValueCommand::Value) return value_of_s(arguments[0], digits);
    return choice_of(arguments[0], arguments[1], arguments[2]);
}

std::string_view command_value(ValueCommand command, const char* text, std::size_t start, std::size_t end,
                               const std::uint32_t* ends, std::size_t used, char (&digits)[12]) {
    const std::array<std::string_view, 3> arguments{argument_of(text, start, end, ends, used, 0),
                                                    argument_of(text, start, end, ends, used, 1),
                                                    argument_of(text, start, end, ends, used, 2)};
    return command_value(command, arguments, digits);
}

// Groups open at once while a statement is put together, and the field ends they may hold.
constexpr std::size_t kOpenGroups = kValueGroupDepth;
constexpr std::size_t kFieldEnds = kOpenGroups * limits::kArgumentFields;

// The bytes a statement is put together in: the spare split buffer, which holds the longest statement.
// The output never holds more than the statement's own bytes and the values put in, which the room
// left for values keeps within that length.
class Scratch {
  public:
    explicit Scratch(char* data) : m_data(data) {}
    char* data() const { return m_data; }
    std::size_t size() const { return m_length; }
    void shrink(std::size_t length) { m_length = length; }
    void put_literal(std::string_view text) {
        copy_bytes(m_data + m_length, text.data(), text.size());
        m_length += text.size();
    }

  private:
    char* m_data;
    std::size_t m_length = 0;
};

// Whether a value holds a byte a condition reads as an operator or a joiner.
bool has_condition_byte(std::string_view value) {
    for (const char c : value) {
        if (is_condition_byte(c)) return true;
    }
    return false;
}

// The two sides and the operator of a Comparison's condition (the parts from `at`), a read standing as
// its value; `parts` counts the parts after the Comparison up to its ConditionEnd.
struct ComparisonSides {
    std::string_view left;
    std::string_view right;
    char op;
    bool left_read;
    bool right_read;
    std::size_t parts;
};

ComparisonSides comparison_sides(Runtime& engine, std::string_view text, std::span<const ValuePart> parts,
                                 std::size_t at, int hint_slot) {
    auto run = [&](std::size_t n) {
        const ValuePart& part = parts[at + 1 + n];
        return std::string_view(text.data() + part.offset, part.length);
    };
    switch (static_cast<ComparisonShape>(parts[at].length)) {
    case ComparisonShape::ReadThenLiteral:
        return {plain_read_value(engine, run(0), hint_slot), run(1).substr(1), run(1)[0], true, false, 3};
    case ComparisonShape::LiteralThenRead:
        return {run(0).substr(0, run(0).size() - 1),
                plain_read_value(engine, run(1), hint_slot),
                run(0).back(),
                false,
                true,
                3};
    default:
        return {plain_read_value(engine, run(0), hint_slot),
                plain_read_value(engine, run(2), hint_slot + 1),
                run(1)[0],
                true,
                true,
                4};
    }
}

// The statement put together in `out`, with the ends of its argument fields but the last. False when
// the general path would do anything else than split it: a value that must be escaped, an element index
// that is not one element, a condition that is reported, a statement that could grow too long on the way.
bool put_statement(Runtime& engine, std::string_view text, std::span<const ValuePart> parts, int hint_slot,
                   Scratch& out, std::array<std::uint32_t, kFieldEnds>& field_ends) {
    // The statement never grows beyond its own bytes and the values put in: within the limit, no
    // step of the expansion can pass it.
    std::size_t room = limits::kStatementBytes - text.size();
    auto fits = [&](std::string_view value) {
        if (value.size() > room || has_escapable_byte(value)) return false;
        room -= value.size();
        return true;
    };
    std::array<std::uint32_t, kOpenGroups> starts;
    std::array<std::uint32_t, kOpenGroups> first_field;
    std::size_t open = 0;
    std::size_t fields = 0;
    out.put_literal(text.substr(0, 2)); // the command word and the opener
    // The program ends on literal bytes with the closer (see decode_value_line): they go in after the
    // steps.
    const ValuePart closing = parts.back();
    parts = parts.first(parts.size() - 1);
    for (std::size_t at = 0; at < parts.size(); ++at) {
        const ValuePart& part = parts[at];
        const std::string_view run(text.data() + part.offset, part.length);
        switch (part.kind()) {
        case ValueOp::Literal:
            out.put_literal(run);
            break;
        case ValueOp::Read: {
            const std::string_view value = plain_read_value(engine, run, hint_slot++, 0);
            if (!fits(value)) return false;
            out.put_literal(value);
            break;
        }
        case ValueOp::Comparison: {
            const ComparisonSides sides = comparison_sides(engine, text, parts, at, hint_slot);
            // The reads are values put into the statement on the way: the same checks as there.
            const std::size_t room_before = room;
            if ((sides.left_read && !fits(sides.left)) || (sides.right_read && !fits(sides.right)))
                return false;
            // A side holding a byte of a condition's syntax, or a comparison longer than a condition
            // reads, is put together as text and read by the parts that follow.
            if (sides.left.size() + sides.right.size() < limits::kComparisonBytes &&
                !has_condition_byte(sides.left) && !has_condition_byte(sides.right)) {
                out.put_literal(truth_text(compare_sides(sides.left, sides.op, sides.right)));
                hint_slot += (sides.left_read ? 1 : 0) + (sides.right_read ? 1 : 0);
                at += sides.parts;
                break;
            }
            room = room_before;
            if (open == kOpenGroups) return false;
            first_field[open] = static_cast<std::uint32_t>(fields);
            starts[open++] = static_cast<std::uint32_t>(out.size());
            break;
        }
        case ValueOp::IndexStart:
        case ValueOp::ConditionStart:
        case ValueOp::CallStart:
            if (open == kOpenGroups) return false;
            first_field[open] = static_cast<std::uint32_t>(fields);
            starts[open++] = static_cast<std::uint32_t>(out.size());
            out.put_literal(run); // a call's command word and opener
            break;
        case ValueOp::ElementRead: {
            const std::size_t start = starts[--open];
            const std::string_view index(out.data() + start, out.size() - start);
            const std::int32_t element = index.empty() ? -1 : evaluate_integer(index, -1);
            if (element < 0) return false; // the whole array, or a bad index: the general read decides
            const std::string_view value = plain_read_value(engine, run, hint_slot++, element);
            if (!fits(value)) return false;
            out.shrink(start);
            out.put_literal(value);
            break;
        }
        case ValueOp::ConditionEnd: {
            const std::size_t start = starts[--open];
            const ConditionOutcome outcome =
                evaluate_condition_outcome(std::string_view(out.data() + start, out.size() - start));
            if (outcome == ConditionOutcome::Empty || outcome == ConditionOutcome::Malformed) return false;
            out.shrink(start);
            out.put_literal(truth_text(outcome == ConditionOutcome::True)); // in place of `~` and more
            break;
        }
        case ValueOp::FieldEnd:
            if (fields == kFieldEnds) return false;
            field_ends[fields++] = static_cast<std::uint32_t>(out.size());
            out.put_literal(run); // the separator and the literal bytes after it
            break;
        case ValueOp::CallEnd: {
            // The group's statement is split and run as the dispatch would; its value takes its place.
            const std::size_t start = starts[--open];
            char digits[12];
            const std::string_view value =
                command_value(static_cast<ValueCommand>(part.offset), out.data(), start, out.size(),
                              field_ends.data() + first_field[open], part.length, digits);
            fields = first_field[open];
            if (!fits(value)) return false;
            // The value may stand in the statement itself, after its start: move it down.
            std::memmove(out.data() + start, value.data(), value.size());
            out.shrink(start + value.size());
            break;
        }
        }
    }
    out.put_literal(std::string_view(text.data() + closing.offset, closing.length));
    return true;
}

// The element an indexed target names, or -1 when storing there is anything but a plain store (the whole
// array, a bad index, a name cut short): the general assignment decides then.
std::int32_t target_element(Runtime& engine, std::string_view target, const ValueLine& form,
                            std::span<const ValuePart> parts, int hint_slot) {
    // The reference is at most kVariableReferenceBytes long (a longer one is cut short), and so its index.
    char index[limits::kVariableReferenceBytes];
    std::size_t length = 0;
    const std::size_t most = limits::kVariableReferenceBytes - form.target_name_length - 2;
    for (const ValuePart& part : parts) {
        const std::string_view run(target.data() + part.offset, part.length);
        const std::string_view text =
            part.kind() == ValueOp::Literal ? run : plain_read_value(engine, run, hint_slot++, 0);
        if (length + text.size() > most) return -1;
        copy_bytes(index + length, text.data(), text.size());
        length += text.size();
    }
    if (length == 0 || index[0] == ']') return -1;
    const std::int32_t element = evaluate_integer(std::string_view(index, length), -1);
    return element <= limits::kMaxElementIndex ? element : -1;
}

} // namespace

bool assign_value_line(Runtime& engine, int line) {
    StatementState& st = engine.statement;
    if (st.stop || engine.events.interrupted()) return false;
    const ScriptImage& image = engine.image;
    const ValueLine& form = image.value_line(line);
    const std::span<const ValuePart> parts = image.value_parts(form);
    std::array<std::uint32_t, kFieldEnds> field_ends;
    Scratch out(st.spare_split.get());
    const int hint_slot = static_cast<int>(form.hint_slots_at);
    if (!put_statement(engine, image.statement(line), parts.first(form.parts_count), hint_slot + 1, out,
                       field_ends))
        return false;
    const std::string_view target = image.target(line);
    std::int32_t element = 0;
    if (form.indexed_target) {
        element = target_element(engine, target, form, parts.subspan(form.parts_count),
                                 hint_slot + 1 + form.statement_reads);
        if (element < 0) return false;
    }

    // The statement put together becomes the split buffer, and its fields those the split finds there.
    // The last statement's fields stayed whole until now, in the buffer that is the spare one from here.
    st.take_spare_split();
    char* const split = st.split_copy.get();
    st.keywords[0] = std::string_view(split, 1);
    for (int i = 1; i < st.keywords_used; ++i)
        st.keywords[static_cast<std::size_t>(i)] = std::string_view();
    st.keywords_used = 1;
    for (std::size_t n = 0; n < form.arguments_used; ++n)
        st.arguments[n] = argument_of(split, 0, out.size(), field_ends.data(), form.arguments_used, n);
    for (int i = form.arguments_used; i < st.arguments_used; ++i)
        st.arguments[static_cast<std::size_t>(i)] = std::string_view();
    st.arguments_used = form.arguments_used;
    char digits[12];
    const std::string_view value =
        command_value(form.command, {engine.argument(1), engine.argument(2), engine.argument(3)}, digits);

    // The value lives in the split buffer or on the stack, never in the store it goes into.
    const int index = engine.variables.find_or_create(target.substr(0, form.target_name_length),
                                                      st.variable_hints[static_cast<std::size_t>(hint_slot)]);
    engine.variables.store_element(index, element, value);
    return true;
}

} // namespace rova
