// Events: raise (run now, or queue), the handler loop, due pending events, `event` and `doevent`.
#include "script/events.h"
#include "base/text_copy.h"

#include <cstring>
#include <optional>

#include "base/escape.h"
#include "base/messages.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/runtime_words.h"
#include "script/sum_assignment.h"
#include "script/value_lines.h"
#include "script/variables.h"

namespace rova {

namespace {

// Back at the message loop no script function runs and no loop is open, whatever the handler left.
void reset_after_outermost_handler(Runtime& engine) {
    engine.calls.depth = -1;
    engine.calls.current_function.clear();
    engine.control.whiles.clear();
    engine.control.fors.clear();
}

int waiting_copies(const EventState& events, std::string_view name) {
    int copies = 0;
    for (int i = 0; i < events.pending_count; ++i) {
        if (events.pending[static_cast<std::size_t>(i)].name == name) ++copies;
    }
    return copies;
}

// Elapsed-aware comparison of two wrapping millisecond ticks: true when `now` has reached `due`.
bool is_due(std::uint32_t now, std::uint32_t due) {
    return due == 0 || static_cast<std::int32_t>(now - due) >= 0;
}

} // namespace

void queue_event(Runtime& engine, std::string_view name, std::uint32_t due, int window) {
    EventState& events = engine.events;
    if (events.pending_count >= limits::kPendingEvents ||
        waiting_copies(events, name) >= limits::kPendingCopiesOfOneName)
        return;
    PendingEvent& slot = events.pending[static_cast<std::size_t>(events.pending_count++)];
    slot.name.assign(name);
    slot.due = due;
    slot.window = static_cast<std::int16_t>(window);
}

bool raise_event(Runtime& engine, std::string_view name, RunMode mode, int window, Scope scope) {
    if (engine.statement.stop) return false;

    // The full name, with the window's group suffix for window-scoped events.
    char full_buffer[limits::kEventNameBytes + 1];
    std::string_view group = scope == Scope::Window ? engine.windows.name_of(window) : std::string_view();
    std::size_t length = name.size() + (group.empty() ? 0 : group.size() + 1);
    if (length > limits::kEventNameBytes || name.empty()) return false;
    std::memcpy(full_buffer, name.data(), name.size());
    if (!group.empty()) {
        full_buffer[name.size()] = ':';
        std::memcpy(full_buffer + name.size() + 1, group.data(), group.size());
    }
    std::string_view full(full_buffer, length);

    if (engine.image.event_name_list().find(full) == std::string::npos) return false;
    EventState& events = engine.events;
    if (full == events.current_event && name != "load") return false;

    if (mode == RunMode::Now || events.line_cursor == -1) {
        if (events.run_now_nesting >= limits::kRunNowNesting) {
            // A cycle of events that start each other at once would exhaust the native stack: the
            // event is refused and reported. The report's `error` event cannot start at this depth
            // either; it waits and runs once the handlers have returned.
            if (name == "error")
                queue_event(engine, full, 0, window);
            else
                report_script_error(engine, msg::kEventsNestedTooDeep);
            return false;
        }
        const bool outermost = events.handler_nesting == 0;
        for (int entry : engine.image.handlers_of(full)) {
            if (engine.tracing) engine.host().show_author_line("event " + std::string(full));
            events.current_event.assign(full);
            events.line_cursor = engine.image.events()[static_cast<std::size_t>(entry)].line + 1;
            events.event_window = window;
            ++events.handler_generation;
            ++events.handler_nesting;
            ++events.run_now_nesting;
            run_handler_loop(engine);
            --events.run_now_nesting;
            --events.handler_nesting;
            if (outermost) reset_after_outermost_handler(engine);
        }
        return true;
    }
    queue_event(engine, full, 0, window);
    return false;
}

namespace {

// Evaluates one image line in the way chosen for it at load. Every way gives what putting the line
// together as text and splitting it gives; a decoded way that cannot be sure of that for the values at
// hand falls back on the next more general one.
TextResult run_line(Runtime& engine, int line) {
    StatementState& st = engine.statement;
    const ScriptImage& image = engine.image;
    switch (st.use_decoded_lines ? image.form(line) : image.textual_form(line)) {
    case LineForm::ForNext:
        return run_for_next_line(engine, line);
    case LineForm::Decoded:
        return dispatch_decoded_line(engine, line);
    case LineForm::SumOfReads:
        switch (assign_small_sum(engine, line)) {
        case SumAssignment::Stored:
            return std::nullopt; // the value is in place: nothing is stored again
        case SumAssignment::FieldsTaken:
            return dispatch(engine);
        case SumAssignment::General:
            break;
        }
        [[fallthrough]];
    case LineForm::ReadFields:
        if (take_read_fields(engine, line)) return dispatch(engine);
        return evaluate_line(engine, line);
    case LineForm::Value:
        if (assign_value_line(engine, line)) return std::nullopt; // stored: nothing is stored again
        return evaluate_line(engine, line);                       // a value line keeps no read fields
    case LineForm::Plain:
        return split_and_dispatch(engine, image.statement(line), TextPlace::Stable,
                                  image.has_escapes(line) ? Escapes::Honoured : Escapes::Absent);
    case LineForm::PlainReads:
        if (const std::optional<std::string_view> ready = join_plain_reads(engine, line))
            return split_and_dispatch(engine, *ready, TextPlace::Stable,
                                      image.has_escapes(line) ? Escapes::Honoured : Escapes::Absent);
        return evaluate_line(engine, line);
    case LineForm::Expanded:
        break;
    }
    return evaluate_line(engine, line);
}

} // namespace

void run_handler_loop(Runtime& engine) {
    EventState& events = engine.events;
    StatementState& st = engine.statement;
    const ScriptImage& image = engine.image;
    // The image stays the same while its handlers run: its size and the hint slots are settled once.
    const int line_count = image.line_count();
    if (st.hints_image != image.fingerprint() ||
        st.variable_hints.size() != static_cast<std::size_t>(image.hint_slot_count())) {
        st.variable_hints.assign(static_cast<std::size_t>(image.hint_slot_count()), VariableHint{});
        st.hints_image = image.fingerprint();
    }
    for (;;) {
        if (events.line_cursor < 0 || events.line_cursor >= line_count || events.terminating ||
            events.interrupted()) {
            events.line_cursor = -1;
            return;
        }
        const int line = events.line_cursor;
        if (engine.tracing)
            engine.host().trace_statement(line,
                                          source_place(engine, line) + ": " + line_source_form(engine, line));

        // The first result is made in place; a script function call (repeat) evaluates again.
        st.repeat = false;
        st.group_start = -1;
        TextResult result = run_line(engine, line);
        st.abort = false;
        while (st.repeat) {
            st.repeat = false;
            // A script function's first line (or the caller's line again after its return) runs here.
            if (engine.tracing && events.line_cursor != line)
                engine.host().trace_statement(events.line_cursor,
                                              source_place(engine, events.line_cursor) + ": " +
                                                  line_source_form(engine, events.line_cursor));
            result = evaluate_statement(engine, st.buffer);
            st.abort = false;
        }

        int cursor = events.line_cursor;
        if (result && cursor >= 0 && cursor < line_count && !image.target(cursor).empty()) {
            if (image.has_plain_target(cursor)) {
                int index = engine.variables.find_or_create(
                    image.target(cursor),
                    st.variable_hints[static_cast<std::size_t>(image.target_hint_slot(cursor))]);
                engine.variables.store_element(index, 0, *result);
            } else {
                std::string& target = st.target_buffer;
                // A target whose groups are plain reads is put together from its pieces; any other is
                // expanded as text (a name put together from values holds them escaped).
                bool named = st.use_decoded_lines && !image.target_pieces(cursor).empty() &&
                             !events.interrupted() && join_target_reads(engine, cursor, target);
                if (!named) {
                    overwrite(target, image.target(cursor));
                    named =
                        target.find(marker::kGroupOpen) == std::string::npos || expand_groups(engine, target);
                    if (named) unescape(target);
                }
                if (named) set_variable(engine, target, *result);
            }
        }
        if (events.line_cursor == -1 || events.halt) return;
        if (++events.line_cursor > line_count) report_script_error(engine, msg::kEndOfCode);
    }
}

void run_due_events(Runtime& engine) {
    EventState& events = engine.events;
    if (events.pending_count == 0) return;
    std::uint32_t now = engine.host().tick_ms();
    for (int i = 0; i < events.pending_count && events.line_cursor == -1; ++i) {
        PendingEvent& slot = events.pending[static_cast<std::size_t>(i)];
        if (!is_due(now, slot.due)) continue;
        // A name without any handler can never run (the image never changes): drop it so that such
        // names cannot fill the list.
        bool has_handler = !engine.image.handlers_of(slot.name).empty();
        std::string name = slot.name;
        bool ran = has_handler && raise_event(engine, name, RunMode::Now, slot.window, Scope::Global);
        if (!has_handler || ran) {
            // Remove the slot we took: the handler may have queued more events meanwhile, after it.
            for (int j = i; j + 1 < events.pending_count; ++j)
                std::swap(events.pending[static_cast<std::size_t>(j)],
                          events.pending[static_cast<std::size_t>(j + 1)]);
            --events.pending_count;
            if (ran) return;
            --i;
        }
    }
}

long milliseconds_to_next_event(Runtime& engine) {
    EventState& events = engine.events;
    if (events.pending_count == 0) return -1;
    std::uint32_t now = engine.host().tick_ms();
    long best = -1;
    for (int i = 0; i < events.pending_count; ++i) {
        const PendingEvent& slot = events.pending[static_cast<std::size_t>(i)];
        long wait = is_due(now, slot.due) ? 0 : static_cast<long>(slot.due - now);
        if (best < 0 || wait < best) best = wait;
    }
    return best;
}

TextResult event_command(Runtime& engine) {
    std::string_view word = engine.keyword(2);
    if (word == "end" || word == "exit") {
        engine.events.line_cursor = -1;
        engine.events.current_event.clear();
        return std::nullopt;
    }
    return unknown_command(engine);
}

TextResult doevent_command(Runtime& engine) {
    std::int32_t delay = evaluate_integer(engine.argument(1), 0);
    std::int32_t window = evaluate_integer(engine.argument(2), -1);
    std::uint32_t due = engine.host().tick_ms() + static_cast<std::uint32_t>(delay);
    if (due == 0) // 0 means "at once"; a real due time of 0 is one tick later
        due = 1;
    queue_event(engine, engine.keyword(2), due, window);
    return std::nullopt;
}

} // namespace rova
