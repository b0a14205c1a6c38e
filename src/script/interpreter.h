// Statement evaluation: nested groups, splitting into fields, dispatch, script function calls, errors.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/text.h"
#include "script/expressions.h"
#include "script/runtime.h"

namespace rova {

// Expands every nested group of buf, innermost first, left to right, in one pass. Every text put in a
// group's place is escaped, so it never acts as a marker; the time limit stops the expansion.
// Returns false when the statement must not go on (a script function was entered, a call failed, or a
// run-now handler took over); buf is then not to be used further.
// Side effects: dispatches the statements of groups, which may move the line cursor or raise events.
bool expand_groups(Runtime& engine, std::string& buf);

// Expands buf's groups, then splits and dispatches it.
TextResult evaluate_statement(Runtime& engine, std::string& buf);

// Expands the groups of an image line straight into the statement buffer, then splits and dispatches
// it: the same as loading the line into the buffer and evaluating it, without the copy.
TextResult evaluate_line(Runtime& engine, int line);

// Where a statement's text lives: a stable text (a line of the image, which never changes while the
// engine runs, or one already put together in the split buffer) is split where it stands; a transient
// text is copied into the split buffer first.
enum class TextPlace { Stable, Transient };

// The value a plain variable read gives (its first element, or the one named; empty when the variable
// is unset or the element is beyond its last), found through the read's remembered index.
[[gnu::always_inline]] inline std::string_view plain_read_value(Runtime& engine, std::string_view name,
                                                                int hint_slot, std::int32_t element = 0) {
    const int index =
        engine.variables.find(name, engine.statement.variable_hints[static_cast<std::size_t>(hint_slot)]);
    if (index < 0) return {};
    const Variable& variable = engine.variables.at(index);
    return element <= variable.last ? std::string_view(variable.elements[static_cast<std::size_t>(element)])
                                    : std::string_view();
}

// Puts together a line whose groups are all plain variable reads in the split buffer, where it stays
// for the split (TextPlace::Stable). Nothing when a value holds marker bytes (they must be escaped as
// the general path does) or the statement would be too long.
std::optional<std::string_view> join_plain_reads(Runtime& engine, int line);

// Takes the fields of a line decoded with read fields (ScriptImage::has_read_fields), putting the
// values in: the same fields as joining the line and splitting it. False, with nothing changed, when a
// value holds marker bytes or the statement would be too long: the line then takes the general path.
bool take_read_fields(Runtime& engine, int line);

// Puts together an assignment target whose groups are all plain variable reads (ScriptImage::
// target_pieces), unescaped, as expanding and unescaping it gives. False when a value is too long to be
// sure of that: the caller then expands the target as text.
bool join_target_reads(Runtime& engine, int line, std::string& out);

// Splits a statement into the keyword and argument fields, then dispatches it. With escapes
// honoured, an escaped byte is text and the fields are handed on unescaped.
TextResult split_and_dispatch(Runtime& engine, std::string_view statement, TextPlace place, Escapes escapes);

// Takes the fields of a line decoded at load (ScriptImage::is_decoded): the same fields as splitting the
// line's statement where it stands.
void take_decoded_fields(Runtime& engine, int line);

// Takes the fields of a decoded line, then dispatches it.
TextResult dispatch_decoded_line(Runtime& engine, int line);

// Whether the dispatch table hands keyword field 1 `word` to `handler` (the first entry of that word
// runs).
bool word_runs(Runtime& engine, std::string_view word, WordHandler handler);

// Hands the split statement to its domain by keyword field 1; unknown words go to unknown_command.
TextResult dispatch(Runtime& engine);

// The fallback of every domain: calls the script function named after keyword fields 1..4.
TextResult unknown_command(Runtime& engine);

// Enters the script function `name` with the current argument fields. Always no text.
// Side effects: sets the abort and repeat flags, moves the line cursor, replaces the statement buffer.
TextResult call_user_function(Runtime& engine, std::string_view name);

// Runs a script function to its end from outside any statement. False when there is none (or refused).
bool call_function_directly(Runtime& engine, std::string_view name, std::span<const std::string> arguments);

// Composes the error report and raises `error` at once (nothing during `_initialize`).
void report_script_error(Runtime& engine, std::string_view message);

// Shows the fatal box; '#' becomes a line break.
void fatal_message_box(Runtime& engine, std::string_view text);

// "FILE:LINE" of a 0-based image line: the author's source file and line when the line map knows them.
std::string source_place(const Runtime& engine, int line);
// An image line as its author would write it (empty for a line outside the image).
std::string line_source_form(const Runtime& engine, int line);

// The statement in source form: keyword fields joined by '.', arguments in parentheses.
std::string statement_source_form(const Runtime& engine);
// An image line turned readable: markers become ( ) [ ] . and the condition marker a space.
std::string readable_line(std::string_view line);

} // namespace rova
