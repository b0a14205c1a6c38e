// `&name=s(...)` lines whose value is a small sum of plain reads and numbers.
#include "script/sum_assignment.h"

#include "base/escape.h"
#include "base/text_copy.h"
#include "script/expressions.h"
#include "script/interpreter.h"

namespace rova {

SumAssignment assign_small_sum(Runtime& engine, int line) {
    StatementState& st = engine.statement;
    const ScriptImage& image = engine.image;
    if (st.stop) return SumAssignment::General;
    const std::string_view statement = image.statement(line);
    const std::span<const LinePiece> parts = image.argument_parts(image.decoded_arguments(line)[0]);

    // The statement put together byte for byte as take_read_fields puts it. Values with marker bytes
    // are looked for only when the argument is no sum: a marker byte is never part of one.
    char* const out = st.split_copy.get();
    const std::size_t head = image.keyword_part_bytes(line);
    copy_bytes(out, statement.data(), head);
    std::size_t length = head;
    for (const LinePiece& part : parts) {
        std::string_view text = statement.substr(part.offset, part.length);
        if (part.is_variable) {
            text = plain_read_value(engine, text, part.hint_slot);
            if (length + text.size() >= limits::kStatementBytes) return SumAssignment::General;
        }
        copy_bytes(out + length, text.data(), text.size());
        length += text.size();
    }
    const std::optional<std::int32_t> sum = numeric_small_sum(std::string_view(out + head, length - head));
    if (!sum) {
        for (const LinePiece& part : parts) {
            if (part.is_variable && has_escapable_byte(plain_read_value(
                                        engine, statement.substr(part.offset, part.length), part.hint_slot)))
                return SumAssignment::General;
        }
    }
    out[length] = statement.back(); // the closer, which the split takes off the last field

    for (int i = 0; i < st.keywords_used; ++i)
        st.keywords[static_cast<std::size_t>(i)] = std::string_view();
    for (int i = 0; i < st.arguments_used; ++i)
        st.arguments[static_cast<std::size_t>(i)] = std::string_view();
    const FieldSpan keyword = image.decoded_keywords(line)[0];
    st.keywords[0] = std::string_view(out + keyword.offset, keyword.length);
    st.keywords_used = 1;
    st.arguments[0] = std::string_view(out + head, length - head);
    st.arguments_used = 1;
    if (!sum) return SumAssignment::FieldsTaken;

    char digits[12];
    const std::string_view value(digits, integer_to_chars(*sum, digits));
    const int index = engine.variables.find_or_create(
        image.target(line), st.variable_hints[static_cast<std::size_t>(image.target_hint_slot(line))]);
    engine.variables.store_element(index, 0, value);
    return SumAssignment::Stored;
}

} // namespace rova
