// The loaded script image: its lines, the event table, the function table and the event name list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "script/value_line_form.h"

namespace rova {

struct TransparentHash {
    using is_transparent = void;
    // FNV-1a: names are short, and this runs for every variable access.
    std::size_t operator()(std::string_view text) const noexcept {
        std::size_t hash = 14695981039346656037ull;
        for (char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return hash;
    }
};

// A piece of a statement: literal bytes, or the name of a variable whose value stands there.
struct LinePiece {
    std::uint32_t offset; // within the line's statement (lines move as the table grows)
    std::uint32_t length : 31;
    std::uint32_t is_variable : 1;
    int hint_slot; // for a variable: where the engine remembers the variable index it found last
};

// A field of a decoded line: where it stands in the line's statement.
struct FieldSpan {
    std::uint32_t offset;
    std::uint32_t length;
};

// One step of putting a line with groups together: copy a literal run of the line, then act on the
// marker byte that ends it. The steps replace the byte scan; the groups are evaluated as ever.
// CloseIndexedRead: a Close whose group reads an element, `&name[...]`, of a plain name.
enum class StepAction : std::uint8_t { End, Open, Close, Escape, CloseIndexedRead };
struct ExpansionStep {
    std::uint32_t offset; // the literal run, within the line's statement
    std::uint32_t length : 29;
    std::uint32_t action : 3;
    // A Close whose group is a plain variable read (the run is exactly `&name`), or a CloseIndexedRead:
    // where the engine keeps the variable index it found last; -1 for any other step.
    std::int32_t hint_slot;
    StepAction kind() const { return static_cast<StepAction>(action); }
};

// How the handler loop takes a line, chosen at load from what the line was decoded into.
enum class LineForm : std::uint8_t {
    Plain,      // no groups: split where it stands
    PlainReads, // every group a plain variable read: put together piece by piece, then split
    Expanded,   // groups expanded into the statement buffer (by steps or by the byte scan)
    Decoded,    // fields cut at load (ScriptImage::is_decoded)
    ForNext,    // a decoded `for.next`
    ReadFields, // fields cut at load around the values (ScriptImage::has_read_fields)
    SumOfReads, // read fields of `s(...)` with a plain target (ScriptImage::is_value_of_sum)
    Value,      // `s(...)` or `?(...)` put together straight from the variables (ScriptImage::value_line)
};

// A term of a sum that `s(...)` gives for a line of LineForm::SumOfReads: a number of the line's own, or
// the value of one of its variable reads standing whole as an operand.
struct SumTerm {
    std::int32_t number; // a number of the line (when read is -1)
    std::int8_t read;    // which variable read of the argument, in order; -1 for a number of the line
    bool negative;
};

struct EventEntry {
    std::string name;
    int line; // the `event` line itself; the handler starts on the next line
};

struct FunctionEntry {
    std::string name;
    int line; // the `function` declaration line
};

class ScriptImage {
  public:
    // Loads a complemented image file.
    static Result<ScriptImage> load_file(const std::filesystem::path& path);
    // Loads image bytes that are already complemented back to text (the form the compiler writes
    // before complementing).
    static Result<ScriptImage> from_text(std::string_view text);
    // Complements every byte (the stored form of an image).
    static void complement(std::span<char> bytes);
    // How many lines loading these stored (complemented) bytes gives, counted as the loader counts.
    static int count_stored_lines(std::string_view stored);

    int line_count() const { return static_cast<int>(m_lines.size()); }
    std::string_view statement(int line) const { return m_lines[line].statement; }
    std::string_view target(int line) const { return m_lines[line].target; }
    // False when the statement holds no nested group: it runs as it stands, without being copied.
    bool has_groups(int line) const { return m_lines[line].has_groups; }
    // True when the statement holds escaped bytes (quoted text with marker bytes).
    bool has_escapes(int line) const { return m_lines[line].has_escapes; }
    // A line whose groups are all plain variable reads (`&name`, no index, no dynamic name, no nesting),
    // as pieces: literal text and variable names, in order. Empty for any other line.
    std::span<const LinePiece> plain_read_pieces(int line) const { return m_lines[line].pieces; }
    // True when the assignment target is a plain variable name: no index, no group, no dynamic name.
    // A line without groups and escapes whose argument part is well formed is cut into its fields once,
    // at load: its keyword fields, then its argument fields (the closer already taken off the last).
    bool is_decoded(int line) const { return m_lines[line].decoded; }
    std::span<const FieldSpan> decoded_keywords(int line) const {
        const Line& l = m_lines[line];
        return std::span<const FieldSpan>(m_fields).subspan(l.fields_at, l.keywords_used);
    }
    std::span<const FieldSpan> decoded_arguments(int line) const {
        const Line& l = m_lines[line];
        return std::span<const FieldSpan>(m_fields).subspan(l.fields_at + l.keywords_used, l.arguments_used);
    }
    // A line whose groups are all plain variable reads, cut into its fields once: the keyword fields as
    // above (they hold no value); each argument field is a run of parts, literal bytes of the statement
    // and variable values (a value without marker bytes cannot change where the fields are cut).
    bool has_read_fields(int line) const { return m_lines[line].read_fields; }
    std::size_t keyword_part_bytes(int line) const {
        const Line& l = m_lines[line];
        return m_fields[l.fields_at + l.keywords_used + l.arguments_used].offset;
    }
    // A line with read fields whose statement is `s(...)` with one argument field: its value is known
    // without a dispatch whenever the argument comes out a small sum.
    bool is_value_of_sum(int line) const { return m_lines[line].value_of_sum; }
    // How the handler loop takes the line: from its decoded form, or (textual) as the line's text alone.
    LineForm form(int line) const { return m_lines[line].form; }
    LineForm textual_form(int line) const { return m_lines[line].textual_form; }
    // The terms of the sum, when the argument of a SumOfReads line is a sum whose variable reads each
    // stand whole as an operand: with values of 1 to kSumReadDigits digits the sum is known without
    // reading the put-together text. Empty for any other line.
    static constexpr int kSumReads = 8;
    static constexpr std::size_t kSumReadDigits = 8;
    std::span<const SumTerm> sum_terms(int line) const {
        const Line& l = m_lines[line];
        if (!l.plain_target) return {};
        return std::span<const SumTerm>(m_sum_terms).subspan(l.pieces_at, l.pieces_count);
    }
    std::span<const LinePiece> argument_parts(const FieldSpan& field) const {
        return std::span<const LinePiece>(m_parts).subspan(field.offset, field.length);
    }
    // An assignment of `s(...)` or `?(...)` whose groups are reads, element reads and conditions, to a
    // plain or indexed target, as its value form (see value_line_form.h).
    bool has_value_line(int line) const { return m_lines[line].value_line >= 0; }
    const ValueLine& value_line(int line) const {
        return m_value_lines[static_cast<std::size_t>(m_lines[line].value_line)];
    }
    std::span<const ValuePart> value_parts(const ValueLine& form) const {
        return std::span<const ValuePart>(m_value_parts)
            .subspan(form.parts_at, form.parts_count + form.target_parts_count);
    }
    // Bytes the whole decoded form takes beyond the lines' own text, for the memory measurement: the
    // fields, steps and pieces, and per line where they start and how many there are.
    std::size_t decoded_bytes() const;
    // A line with groups whose groups all close, as expansion steps; empty for any other line.
    std::span<const ExpansionStep> expansion_steps(int line) const {
        const Line& l = m_lines[line];
        // fields_at is where a line's fields start when it has no steps.
        if (l.steps_count == 0) return {};
        return std::span<const ExpansionStep>(m_steps).subspan(l.fields_at, l.steps_count);
    }
    // An assignment target whose groups are all plain variable reads, as pieces; empty for any other.
    std::span<const LinePiece> target_pieces(int line) const {
        const Line& l = m_lines[line];
        if (l.plain_target) return {};
        return std::span<const LinePiece>(m_target_pieces).subspan(l.pieces_at, l.pieces_count);
    }
    bool has_plain_target(int line) const { return m_lines[line].plain_target; }
    int target_hint_slot(int line) const { return m_lines[line].target_hint_slot; }
    // Plain variable names in the image each get a slot where the engine keeps the last index found.
    int hint_slot_count() const { return m_hint_slots; }
    // A fingerprint of the image's text: images with the same one name the same variables at the same
    // hint slots, so that the indexes remembered for one still hold for the other.
    std::uint64_t fingerprint() const { return m_fingerprint; }

    const std::vector<EventEntry>& events() const { return m_events; }
    const std::vector<FunctionEntry>& functions() const { return m_functions; }
    const std::string& event_name_list() const { return m_event_name_list; }

    // Event table entries with this exact name, in image order (empty when none).
    std::span<const int> handlers_of(std::string_view name) const;
    // The first function table entry with this name, or -1.
    int function_index(std::string_view name) const;

  private:
    struct Line {
        std::string statement;
        std::string target;
        bool has_groups = false;
        bool has_escapes = false;
        bool plain_target = false;
        bool decoded = false;
        bool read_fields = false;
        bool value_of_sum = false;
        bool for_next = false;
        LineForm form = LineForm::Plain;
        LineForm textual_form = LineForm::Plain;
        std::uint8_t keywords_used = 0;
        std::uint8_t arguments_used = 0;
        // Where the target's pieces start and their count; a plain target has none, and its line keeps
        // its sum terms there instead.
        std::uint16_t pieces_count = 0;
        std::uint32_t fields_at =
            0; // where the line's fields start, or its steps (a line has one or the other)
        std::uint32_t steps_count = 0;
        std::uint32_t pieces_at = 0;
        int target_hint_slot = -1;
        std::int32_t value_line = -1;
        std::vector<LinePiece> pieces;
    };
    Status add_line(std::string_view text);
    void decode_fields(Line& line);
    void decode_steps(Line& line);
    void decode_read_fields(Line& line);
    void decode_target(Line& line);
    static void choose_forms(Line& line);
    void decode_sum_terms(Line& line);

    std::vector<Line> m_lines;
    std::vector<FieldSpan> m_fields; // the decoded lines' fields, line after line
    std::vector<ExpansionStep> m_steps;
    std::vector<LinePiece> m_target_pieces;
    std::vector<LinePiece> m_parts; // the argument parts of lines with read fields
    std::vector<ValueLine> m_value_lines;
    std::vector<ValuePart> m_value_parts;
    std::vector<SumTerm> m_sum_terms;
    std::vector<EventEntry> m_events;
    std::vector<FunctionEntry> m_functions;
    std::string m_event_name_list;
    int m_hint_slots = 0;
    std::uint64_t m_fingerprint = 0;
    // Indexes into m_events by name, and the first function of each name: lookups are not linear scans.
    std::unordered_map<std::string, std::vector<int>, TransparentHash, std::equal_to<>> m_handlers_by_name;
    std::unordered_map<std::string, int, TransparentHash, std::equal_to<>> m_function_by_name;
};

} // namespace rova
