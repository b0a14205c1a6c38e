// An assignment whose value is `s(...)` or `?(...)` over literal bytes, variable reads, element reads
// and conditions, decoded at load into a short program that puts the statement together from the
// variables without expanding its groups one by one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rova {

// A variable name read through a remembered index: not empty, within the reference limit, no leading
// '_', and no index brackets, group markers or escapes.
bool is_plain_name(std::string_view name);

// One step of putting the statement (or the target's index) together.
//   Literal:        copy a run of the line (statement or target) as it stands.
//   Read:           the value of the plain variable named by the run.
//   IndexStart:     an element read's index begins here.
//   ElementRead:    the element of the variable named by the run, at the index put together since the
//                   matching IndexStart; the index text is replaced by the value.
//   ConditionStart: a condition group's text begins here.
//   ConditionEnd:   the condition's text is replaced by its truth ("1" or "0").
//   FieldEnd:       an argument field ends; the run is its separator and the literal bytes after it.
//   CallStart:      a group holding an `s(...)` or `?(...)` statement begins here; the run is the
//                   statement's command word and opener.
//   CallEnd:        the statement put together since the matching CallStart is replaced by what its
//                   command gives; `length` holds its argument field count, `offset` the ValueCommand.
//   Comparison:     a ConditionStart whose condition is one comparison of a Read with the literal
//                   bytes after the operator, of the literal bytes before it with a Read, or of two
//                   Reads; `length` holds its ComparisonShape. The condition's parts follow as they would
//                   after a ConditionStart, so that it can be put together as text when it must.
enum class ValueOp : std::uint8_t {
    Literal,
    Read,
    IndexStart,
    ElementRead,
    ConditionStart,
    ConditionEnd,
    FieldEnd,
    CallStart,
    CallEnd,
    Comparison
};

// The parts of a Comparison's condition, up to its ConditionEnd.
enum class ComparisonShape : std::uint8_t {
    ReadThenLiteral, // Read, Literal (the operator, then the right side)
    LiteralThenRead, // Literal (the left side, then the operator), Read
    ReadThenRead     // Read, Literal (the operator alone), Read
};

struct ValuePart {
    std::uint32_t offset;      // the run, within the line's statement or target
    std::uint32_t length : 28; //
    std::uint32_t op : 4;      // a ValueOp
    ValueOp kind() const { return static_cast<ValueOp>(op); }
};

// Groups inside one another at most in a decoded line: deeper lines take the general path.
inline constexpr int kValueGroupDepth = 8;

// What the statement's command makes of its argument fields.
enum class ValueCommand : std::uint8_t { Value, Choice };

struct ValueLine {
    std::uint32_t parts_at = 0; // the statement's program, then the target index's program
    // Where the engine keeps the variable index found last: the target's at this slot, then one for each
    // Read and ElementRead in the parts' order.
    std::uint32_t hint_slots_at = 0;
    std::uint16_t parts_count = 0;
    std::uint8_t statement_reads = 0;    // the Reads and ElementReads of the statement's program
    std::uint8_t target_parts_count = 0; // 0 for a plain target
    std::uint8_t target_name_length = 0; // the target's name: the first bytes of the target
    std::uint8_t arguments_used : 4 = 0; // as the split of the put-together statement counts them
    bool indexed_target : 1 = false;
    ValueCommand command : 1 = ValueCommand::Value;
};

static_assert(sizeof(ValueLine) == 16);

// Decodes a line (its target without '&' and '=', and its statement) into `form`, appending its parts
// and taking hint slots as it goes. False, with nothing appended, for any other shape: the line then
// takes the general path. The line must hold no escape bytes.
bool decode_value_line(std::string_view target, std::string_view statement, ValueLine& form,
                       std::vector<ValuePart>& parts, int& hint_slots);

} // namespace rova
