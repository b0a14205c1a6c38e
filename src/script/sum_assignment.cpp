// `&name=s(...)` lines whose value is a small sum of plain reads and numbers.
#include "script/sum_assignment.h"

#include "base/decimal_text.h"
#include "base/escape.h"
#include "base/text_copy.h"
#include "script/expressions.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// The sum of the terms with the reads' values; nothing when it is too large to be exact (the text is
// then read by the general evaluator).
std::optional<std::int32_t> sum_of_terms(std::span<const SumTerm> terms, const std::int32_t* reads) {
    constexpr std::int64_t kExact = 1 << 24;
    std::int64_t sum = 0;
    std::int64_t magnitude_total = 0;
    for (const SumTerm& term : terms) {
        const std::int64_t value = term.read < 0 ? term.number : reads[term.read];
        sum += term.negative ? -value : value;
        magnitude_total += value;
    }
    if (magnitude_total >= kExact) return std::nullopt;
    return static_cast<std::int32_t>(sum);
}

// A read's value that many digits at most, plus an amount below kMostAddedToRead, stays below 2^24,
// where every sum is exact: such a sum is made by adding to the read's digits.
constexpr std::size_t kMostDigitsAddedTo = 7;
constexpr std::int32_t kMostAddedToRead = (1 << 24) - 10'000'000;

// The number a sum of one read and one number of the line adds to the read (`[&s]+1`, `1+[&s]`); -1 for
// any other sum.
std::int32_t amount_added_to_read(std::span<const SumTerm> terms) {
    if (terms.size() != 2 || terms[0].negative || terms[1].negative) return -1;
    const bool number_first = terms[0].read < 0;
    const SumTerm& number = number_first ? terms[0] : terms[1];
    const SumTerm& read = number_first ? terms[1] : terms[0];
    if (read.read < 0 || number.read >= 0 || number.number < 0 || number.number >= kMostAddedToRead)
        return -1;
    return number.number;
}

} // namespace

SumAssignment assign_small_sum(Runtime& engine, int line) {
    StatementState& st = engine.statement;
    const ScriptImage& image = engine.image;
    if (st.stop) return SumAssignment::General;
    // Everything the line needs is read first: the bytes written below might alias any of it.
    const std::string_view statement = image.statement(line);
    const std::span<const LinePiece> parts = image.argument_parts(image.decoded_arguments(line)[0]);
    const std::size_t head = image.keyword_part_bytes(line);
    const FieldSpan keyword = image.decoded_keywords(line)[0];
    const int target_slot = image.target_hint_slot(line);
    const std::span<const SumTerm> terms = image.sum_terms(line);
    const int old_keywords = st.keywords_used;
    const int old_arguments = st.arguments_used;

    // The statement put together byte for byte as take_read_fields puts it, in the spare split buffer:
    // the last statement's fields stay whole if the line takes the general path. Values with marker
    // bytes are looked for only when the argument is no sum: a marker byte is never part of one.
    char* const out = st.spare_split.get();
    copy_bytes(out, statement.data(), head);
    std::size_t length = head;
    // With terms, the reads' values as operands: the sum is known without reading the text. A read
    // plus a number whose value is a plain run of digits is added to in place of the digits.
    std::int32_t read_values[ScriptImage::kSumReads];
    bool reads_are_operands = !terms.empty();
    int reads = 0;
    std::int32_t added_to_read = reads_are_operands ? amount_added_to_read(terms) : -1;
    std::size_t read_digits_at = 0;
    std::size_t read_digits = 0;
    for (const LinePiece& part : parts) {
        std::string_view text = statement.substr(part.offset, part.length);
        if (part.is_variable) {
            text = plain_read_value(engine, text, part.hint_slot);
            if (length + text.size() >= limits::kStatementBytes) return SumAssignment::General;
            if (added_to_read >= 0) {
                if (text.size() <= kMostDigitsAddedTo && is_plain_decimal(text)) {
                    read_digits_at = length;
                    read_digits = text.size();
                } else {
                    added_to_read = -1;
                }
            }
            if (reads_are_operands && added_to_read < 0) {
                const std::int32_t operand = digit_run(text, ScriptImage::kSumReadDigits);
                reads_are_operands = operand >= 0;
                if (reads_are_operands) read_values[reads++] = operand;
            }
        }
        copy_bytes(out + length, text.data(), text.size());
        length += text.size();
    }
    const std::string_view argument(out + head, length - head);
    std::optional<std::int32_t> sum;
    if (added_to_read < 0) {
        if (reads_are_operands) sum = sum_of_terms(terms, read_values);
        if (!sum) sum = numeric_small_sum(argument);
    }
    if (added_to_read < 0 && !sum) {
        for (const LinePiece& part : parts) {
            if (part.is_variable && has_escapable_byte(plain_read_value(
                                        engine, statement.substr(part.offset, part.length), part.hint_slot)))
                return SumAssignment::General;
        }
    }
    out[length] = statement.back(); // the closer, which the split takes off the last field

    // The fields as the split sets them, in what becomes the split buffer: one keyword, one argument, the
    // rest of the last ones cleared.
    st.take_spare_split();
    st.keywords[0] = std::string_view(out + keyword.offset, keyword.length);
    for (int i = 1; i < old_keywords; ++i)
        st.keywords[static_cast<std::size_t>(i)] = std::string_view();
    st.keywords_used = 1;
    st.arguments[0] = argument;
    for (int i = 1; i < old_arguments; ++i)
        st.arguments[static_cast<std::size_t>(i)] = std::string_view();
    st.arguments_used = 1;
    if (added_to_read < 0 && !sum) return SumAssignment::FieldsTaken;

    const int index = engine.variables.find_or_create(
        image.target(line), st.variable_hints[static_cast<std::size_t>(target_slot)]);
    if (added_to_read >= 0)
        engine.variables.store_plain_sum(index, std::string_view(out + read_digits_at, read_digits),
                                         static_cast<std::uint32_t>(added_to_read));
    else
        engine.variables.store_number(index, *sum);
    return SumAssignment::Stored;
}

} // namespace rova
