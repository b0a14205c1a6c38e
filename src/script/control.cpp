// Control structures: while, for, if, and the return half of script functions. Each moves the line
// cursor; the handler loop then advances it by one.
#include <cstring>

#include "base/decimal_text.h"
#include "base/escape.h"
#include "base/messages.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/runtime_words.h"
#include "script/variables.h"

namespace rova {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool byte_at_is(std::string_view text, std::size_t at, char byte) {
    return text.size() > at && text[at] == byte;
}

bool is_while_head(std::string_view s) {
    return starts_with(s, "while") && byte_at_is(s, 5, marker::kOpen);
}
bool is_while_end(std::string_view s) {
    return starts_with(s, "while") && s.size() > 6 && starts_with(s.substr(6), "end");
}
bool is_for_head(std::string_view s) {
    return starts_with(s, "for") && byte_at_is(s, 3, marker::kOpen);
}
bool is_for_next(std::string_view s) {
    return starts_with(s, "for") && s.size() > 4 && starts_with(s.substr(4), "next");
}
// Only a line whose first keyword word is exactly `if` is an `if` line (a call of a function named
// iffy is not a nested `if`).
bool is_if_line(std::string_view s) {
    return starts_with(s, "if") && (byte_at_is(s, 2, marker::kOpen) || byte_at_is(s, 2, marker::kSeparator));
}
bool is_if_end(std::string_view s) {
    return is_if_line(s) && s.size() > 3 && starts_with(s.substr(3), "end");
}
bool is_if_else(std::string_view s) {
    return is_if_line(s) && s.size() > 3 && starts_with(s.substr(3), "else");
}

using LineTest = bool (*)(std::string_view);

// Walks forward from the line after `from` with level 1: `opens` raises the level, `closes` lowers it.
// Returns the line where the level reaches 0, or -1 when the lines run out. The while and for scans
// examine lines up to the second-to-last line of the image.
int find_matching(const Runtime& engine, int from, LineTest opens, LineTest closes) {
    int level = 1;
    int last = engine.image.line_count() - 2;
    for (int line = from + 1; line <= last; ++line) {
        std::string_view s = engine.image.statement(line);
        if (opens(s))
            ++level;
        else if (closes(s) && --level == 0)
            return line;
    }
    return -1;
}

void skip_while(Runtime& engine) {
    int match = find_matching(engine, engine.events.line_cursor, is_while_head, is_while_end);
    if (match < 0) {
        report_script_error(engine, msg::kWhileEnd);
        return;
    }
    engine.events.line_cursor = match;
    if (!engine.control.whiles.empty()) engine.control.whiles.pop_back();
}

void skip_for(Runtime& engine) {
    int match = find_matching(engine, engine.events.line_cursor, is_for_head, is_for_next);
    if (match < 0) {
        report_script_error(engine, msg::kForNext);
        return;
    }
    engine.events.line_cursor = match;
    if (!engine.control.fors.empty()) engine.control.fors.pop_back();
}

bool continues(std::int32_t current, std::int32_t end, std::int32_t step) {
    return step > 0 ? current < end : current > end;
}

void store_loop_value(Runtime& engine, int variable, std::int32_t value) {
    if (variable < 0 || variable >= engine.variables.count())
        return; // the loop variable was freed inside the loop
    engine.variables.store_number(variable, value);
}

// The loop's new value as text, in the frame: a step up from a kept non-negative value is added to its
// digits; any other is written out.
std::string_view step_loop_text(ForFrame& frame, std::int32_t before) {
    // Up from a non-negative value without passing 2^31 (so the step is positive).
    if (frame.text_size != 0 && before >= 0 && frame.current > before)
        frame.text_size = static_cast<std::uint8_t>(
            add_to_plain_decimal(frame.text, frame.text_size, static_cast<std::uint32_t>(frame.step)));
    else
        frame.text_size = static_cast<std::uint8_t>(integer_to_chars(frame.current, frame.text));
    return std::string_view(frame.text, frame.text_size);
}

enum class LoopText { Kept, Written };

// Steps the innermost loop: back to its head while it goes on, else the loop ends. With the text kept,
// the value is stored from the frame's text (the same text, made by adding to the last one).
template <LoopText loop_text>
void next_of_for(Runtime& engine) {
    ControlStacks& control = engine.control;
    if (control.fors.empty()) {
        report_script_error(engine, msg::kForNext);
        return;
    }
    ForFrame& frame = control.fors.back();
    const std::int32_t before = frame.current;
    frame.current = static_cast<std::int32_t>(static_cast<std::uint32_t>(frame.current) +
                                              static_cast<std::uint32_t>(frame.step));
    if (continues(frame.current, frame.end, frame.step)) {
        const int variable = frame.variable;
        if constexpr (loop_text == LoopText::Written) {
            frame.text_size = 0;
            store_loop_value(engine, variable, frame.current);
        } else if (variable >= 0 && variable < engine.variables.count()) {
            engine.variables.store_number_text(variable, step_loop_text(frame, before));
        } // else the loop variable was freed inside the loop
        engine.events.line_cursor = frame.loop_line;
    } else {
        control.fors.pop_back();
    }
}

// True when the dispatch table hands `for` statements to for_command (a table without the loop words
// sends them elsewhere). Asked once per table.
bool for_is_loop_word(Runtime& engine) {
    StatementState& st = engine.statement;
    if (st.for_words_checked.data() != engine.words.data() ||
        st.for_words_checked.size() != engine.words.size()) {
        st.for_words_checked = engine.words;
        st.for_is_loop_word = word_runs(engine, "for", for_command);
    }
    return st.for_is_loop_word;
}

} // namespace

TextResult run_for_next_line(Runtime& engine, int line) {
    take_decoded_fields(engine, line);
    if (engine.statement.stop) return std::nullopt;
    if (!for_is_loop_word(engine)) return dispatch(engine);
    next_of_for<LoopText::Kept>(engine);
    return std::nullopt;
}

TextResult while_command(Runtime& engine) {
    std::string_view word = engine.keyword(2);
    ControlStacks& control = engine.control;
    if (word.empty()) {
        if (!engine.argument(1).empty() && engine.argument(1)[0] == '1') {
            if (control.while_top() + 1 >= limits::kWhileStack) {
                report_script_error(engine, msg::kTooManyWhiles);
                return std::nullopt;
            }
            control.whiles.push_back(engine.events.line_cursor);
        } else {
            // The scan pops the entry of this head, which is pushed first.
            if (control.while_top() + 1 < limits::kWhileStack)
                control.whiles.push_back(engine.events.line_cursor);
            skip_while(engine);
        }
        return std::nullopt;
    }
    if (word == "end") {
        if (control.whiles.empty()) {
            report_script_error(engine, msg::kWhileEnd);
            return std::nullopt;
        }
        engine.events.line_cursor = control.whiles.back() - 1;
        control.whiles.pop_back();
        return std::nullopt;
    }
    if (word == "exit") {
        skip_while(engine);
        return std::nullopt;
    }
    return unknown_command(engine);
}

TextResult for_command(Runtime& engine) {
    std::string_view word = engine.keyword(2);
    ControlStacks& control = engine.control;
    if (word.empty()) {
        if (control.for_top() + 1 >= limits::kForStack) {
            report_script_error(engine, msg::kTooManyFors);
            return std::nullopt;
        }
        // Copy the fields the loop needs: setting the variable may report an error whose handler
        // reuses them.
        std::string start_text(engine.argument(2));
        std::int32_t end = evaluate_integer(engine.argument(3), 0);
        std::int32_t step = evaluate_integer(engine.argument(4), 1);
        std::string name(engine.argument(1));
        int variable = set_variable(engine, name, start_text);
        ForFrame frame;
        frame.variable = variable;
        frame.current = evaluate_integer(start_text, 0);
        store_loop_value(engine, variable, frame.current);
        frame.end = end;
        frame.step = step;
        frame.loop_line = engine.events.line_cursor;
        control.fors.push_back(frame);
        if (!continues(frame.current, frame.end, frame.step)) skip_for(engine);
        return std::nullopt;
    }
    if (word == "next") {
        next_of_for<LoopText::Written>(engine);
        return std::nullopt;
    }
    if (word == "exit") {
        skip_for(engine);
        return std::nullopt;
    }
    return unknown_command(engine);
}

namespace {

enum class ElseStops { Yes, No };

// Moves the cursor forward to the matching `if.end` (or, when else stops the skip, to an `if.else` of
// this `if`), counting nested `if` heads. Without a match the handler ends at the image's end.
void skip_if(Runtime& engine, ElseStops else_stops) {
    const ScriptImage& image = engine.image;
    int& cursor = engine.events.line_cursor;
    int level = 1;
    for (int line = cursor + 1; line < image.line_count(); ++line) {
        std::string_view s = image.statement(line);
        if (is_if_end(s)) {
            if (--level == 0) {
                cursor = line;
                return;
            }
        } else if (is_if_else(s)) {
            if (level == 1 && else_stops == ElseStops::Yes) {
                cursor = line;
                return;
            }
        } else if (is_if_line(s)) {
            ++level;
        }
    }
    cursor = image.line_count() - 1;
}

} // namespace

TextResult if_command(Runtime& engine) {
    std::string_view word = engine.keyword(2);
    if (word == "end") return std::nullopt;
    if (word == "else") {
        // Reached at the end of the then-branch: go past the matching if.end.
        skip_if(engine, ElseStops::No);
        return std::nullopt;
    }
    if (!engine.argument(1).empty() && engine.argument(1)[0] == '0') skip_if(engine, ElseStops::Yes);
    return std::nullopt;
}

TextResult function_command(Runtime& engine) {
    if (engine.keyword(2) == "end") return return_command(engine);
    report_script_error(engine, msg::kIncompleteCommand);
    return std::nullopt;
}

TextResult return_command(Runtime& engine) {
    CallStack& calls = engine.calls;
    // A call refused at the depth limit left a frame with nothing to return to: pass over it.
    while (calls.depth >= 0 && calls.depth < static_cast<int>(calls.frames.size()) &&
           calls.frames[static_cast<std::size_t>(calls.depth)].refused)
        --calls.depth;
    if (calls.depth < 0) {
        report_script_error(engine, msg::kMisplacedFunctionEnd);
        return std::nullopt;
    }
    CallFrame& frame = calls.frames[static_cast<std::size_t>(calls.depth)];
    StatementState& st = engine.statement;

    std::string_view argument = engine.argument(1);
    char digits[12];
    std::string value = is_numeric_expression(argument)
                            ? std::string(digits, integer_to_chars(evaluate_integer(argument, 0), digits))
                            : std::string(argument);

    if (frame.group_start < 0) {
        st.buffer = std::move(value); // a whole-statement call: the value is dropped
    } else {
        const std::string& saved = frame.saved_statement;
        std::size_t start = std::min<std::size_t>(static_cast<std::size_t>(frame.group_start), saved.size());
        std::size_t after =
            std::min<std::size_t>(static_cast<std::size_t>(frame.group_end) + 1, saved.size());
        st.buffer.assign(saved, 0, start);
        append_escaped(st.buffer, value); // a returned value is text, never part of the statement's shape
        st.buffer.append(saved, after, std::string::npos);
        st.repeat = true;
    }
    engine.events.line_cursor = frame.return_line;
    // Loops opened inside the function end with it.
    if (engine.control.while_top() > frame.while_top)
        engine.control.whiles.resize(static_cast<std::size_t>(frame.while_top + 1));
    if (engine.control.for_top() > frame.for_top)
        engine.control.fors.resize(static_cast<std::size_t>(frame.for_top + 1));
    --calls.depth;
    if (calls.depth < 0)
        calls.current_function.clear();
    else
        calls.current_function = calls.frames[static_cast<std::size_t>(calls.depth)].function_name;
    return std::nullopt;
}

} // namespace rova
