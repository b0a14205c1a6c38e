// Statement evaluation and dispatch: expand groups, split into fields, run the domain, call functions.
#include "script/interpreter.h"

#include <array>
#include <cstring>

#include "base/escape.h"
#include "base/messages.h"
#include "base/text_copy.h"
#include "script/events.h"
#include "script/expressions.h"
#include "script/runtime_words.h"
#include "script/source_form.h"
#include "script/statement_split.h"
#include "script/variables.h"

namespace rova {

namespace {

// The bytes group expansion stops at: the two group markers and the escape byte.
constexpr std::array<bool, 256> kExpansionBytes = [] {
    std::array<bool, 256> bytes{};
    bytes[static_cast<unsigned char>(marker::kGroupOpen)] = true;
    bytes[static_cast<unsigned char>(marker::kGroupClose)] = true;
    bytes[static_cast<unsigned char>(marker::kEscape)] = true;
    return bytes;
}();

// How a group ends: at its closer (the unread rest of the statement follows in the input), or at the
// end of the statement (a group never closed).
enum class GroupEnd { Closer, StatementEnd };

// What an expansion reads: an image line (which never changes) or the statement moved into
// expand_input. A dispatch that ran an expansion of its own may have taken expand_input over: then the
// input is no longer there to read.
struct ExpansionInput {
    std::string_view text;
    const std::string* owner = nullptr; // expand_input, or nothing for an image line
    bool intact() const {
        return owner == nullptr || (owner->data() == text.data() && owner->size() == text.size());
    }
};

// Replaces the group that starts at `open` in out (its content runs to the output's end) by its text,
// escaped. `rest_from` is where the unread input goes on. False when the statement must not go on.
// Side effects: dispatches the group's statement (which may enter a script function, report errors or
// run handlers).
// The element an `&name[index]` read names when its index is a number of one element; -1 otherwise
// (the general read decides: the whole array, a bad index).
std::int32_t element_of(std::string_view content) {
    const std::size_t bracket = content.find('[');
    const std::string_view index = content.substr(bracket + 1, content.size() - bracket - 2);
    return index.empty() ? -1 : evaluate_integer(index, -1);
}

// `hint_slot` >= 0: the group is known (from the decoded line) to be a plain read `&name` without
// escapes, or with `indexed` an element read `&name[...]` of a plain name; the variable is found
// through that hint slot.
bool expand_group(Runtime& engine, std::string& out, const ExpansionInput& input, std::size_t open,
                  GroupEnd end, std::size_t rest_from, std::uint64_t generation, int hint_slot = -1,
                  bool indexed = false) {
    StatementState& st = engine.statement;
    if (engine.events.interrupted()) return false;
    std::string_view content(out.data() + open + 1, out.size() - open - 1);

    // Escapes can only be in the content when one was written after the opener.
    const Escapes escapes =
        st.last_escape != std::string::npos && st.last_escape > open ? Escapes::Honoured : Escapes::Absent;
    std::string_view replacement;
    TextResult result;
    std::int32_t element = -1;
    if (!content.empty() && content[0] == marker::kCondition) {
        ConditionOutcome outcome = evaluate_condition_outcome(content.substr(1), escapes);
        if (outcome == ConditionOutcome::Empty || outcome == ConditionOutcome::Malformed) {
            report_script_error(engine, msg::kBadCondition);
            if (engine.events.handler_generation != generation) return false;
        }
        replacement = truth_text(outcome == ConditionOutcome::True);
    } else if (hint_slot >= 0 && !indexed) {
        // The same as the read below for a plain name, without copying the value.
        replacement = plain_read_value(engine, content.substr(1), hint_slot);
    } else if (hint_slot >= 0 && (escapes == Escapes::Absent || !has_escape(content)) &&
               (element = element_of(content)) >= 0) {
        // `&name[index]` with an index of one element: the same as the read below, without copying.
        replacement = plain_read_value(engine, content.substr(1, content.find('[') - 1), hint_slot, element);
    } else if (!content.empty() && content[0] == '&') {
        std::string_view name = content.substr(1);
        if (escapes == Escapes::Honoured && has_escape(name)) {
            st.name_scratch.assign(name);
            unescape(st.name_scratch);
            name = st.name_scratch;
        }
        std::string& value = st.read_scratch;
        if (!read_variable(engine, name, value)) value.clear();
        if (engine.events.handler_generation != generation) return false;
        replacement = value;
    } else {
        st.group_start = static_cast<int>(open);
        st.group_end = static_cast<int>(out.size());
        const int depth = engine.calls.depth;
        result = split_and_dispatch(engine, content, TextPlace::Transient, escapes);
        if (engine.events.handler_generation != generation) {
            st.abort = false;
            return false;
        }
        if (st.abort) {
            st.abort = false;
            // A script function was entered: its return puts the value in this group's place and
            // evaluates the statement again, so the frame keeps the whole statement as it stands: the
            // call saved the output up to this group's content, the closer and the unread rest follow.
            CallStack& calls = engine.calls;
            if (st.repeat && calls.depth == depth + 1 &&
                calls.depth < static_cast<int>(calls.frames.size()) &&
                !calls.frames[static_cast<std::size_t>(calls.depth)].refused && end == GroupEnd::Closer &&
                input.intact() && rest_from <= input.text.size()) {
                std::string& saved = calls.frames[static_cast<std::size_t>(calls.depth)].saved_statement;
                saved += marker::kGroupClose;
                saved.append(input.text.substr(rest_from));
            }
            return false;
        }
        if (result) replacement = *result;
    }
    // The dispatch may have run statements of its own; never trust the buffers to be as before.
    if (out.size() < open || !input.intact()) return false;
    const std::size_t rest =
        end == GroupEnd::Closer && rest_from < input.text.size() ? input.text.size() - rest_from : 0;
    bool fits = open + replacement.size() + rest <= limits::kStatementBytes;
    if (fits) {
        out.resize(open);
        if (append_escaped(out, replacement)) st.last_escape = out.size() - 1;
        fits = out.size() + rest <= limits::kStatementBytes;
    }
    if (!fits) {
        report_script_error(engine, msg::kSyntaxCheck);
        return false;
    }
    return true;
}

// One pass from left to right: bytes are copied to the output, an opener's output position is pushed,
// and a closer replaces the innermost open group by its text. A replacement is escaped, so the scan
// never needs to look at it again: innermost first, left to right, in time linear in the statement.
bool expand_into(Runtime& engine, const ExpansionInput& input, std::string& out) {
    StatementState& st = engine.statement;
    st.group_start = -1;
    const std::uint64_t generation = engine.events.handler_generation;
    out.clear();
    st.open_groups.clear();
    st.last_escape = std::string::npos;

    const char* const bytes = input.text.data();
    const std::size_t size = input.text.size();
    std::size_t i = 0;
    bool stray_closer = false;
    while (i < size) {
        std::size_t j = i;
        while (j < size && !kExpansionBytes[static_cast<unsigned char>(bytes[j])])
            ++j;
        out.append(bytes + i, j - i);
        if (j == size) break;
        if (bytes[j] == marker::kEscape) {
            std::size_t length = j + 1 < size ? 2 : 1;
            st.last_escape = out.size();
            out.append(bytes + j, length);
            i = j + length;
        } else if (bytes[j] == marker::kGroupOpen) {
            st.open_groups.push_back(static_cast<std::uint32_t>(out.size()));
            out += marker::kGroupOpen;
            i = j + 1;
        } else if (st.open_groups.empty()) {
            // deliberate: a closer without an opener ends the expansion; the rest stays as it is.
            out.append(bytes + j, size - j);
            stray_closer = true;
            break;
        } else {
            std::size_t open = st.open_groups.back();
            st.open_groups.pop_back();
            i = j + 1;
            if (!expand_group(engine, out, input, open, GroupEnd::Closer, i, generation)) return false;
        }
    }
    // Groups never closed run to the end of the statement, the innermost first.
    while (!stray_closer && !st.open_groups.empty()) {
        std::size_t open = st.open_groups.back();
        st.open_groups.pop_back();
        if (!expand_group(engine, out, input, open, GroupEnd::StatementEnd, size, generation)) return false;
    }
    // The statement itself is dispatched next, as a whole: no group position may linger.
    st.group_start = -1;
    return true;
}

// The same expansion as expand_into, driven by the steps decoded at load instead of a byte scan: an
// image line whose groups all close.
bool expand_steps(Runtime& engine, std::string_view text, std::span<const ExpansionStep> steps,
                  std::string& out) {
    StatementState& st = engine.statement;
    st.group_start = -1;
    const std::uint64_t generation = engine.events.handler_generation;
    out.clear();
    st.open_groups.clear();
    st.last_escape = std::string::npos;
    const ExpansionInput input{text, nullptr};
    const char* const bytes = text.data();
    for (const ExpansionStep& step : steps) {
        out.append(bytes + step.offset, step.length);
        const std::size_t marker_at = step.offset + step.length;
        switch (step.kind()) {
        case StepAction::End:
            break;
        case StepAction::Open:
            st.open_groups.push_back(static_cast<std::uint32_t>(out.size()));
            out += marker::kGroupOpen;
            break;
        case StepAction::Escape:
            st.last_escape = out.size();
            out.append(bytes + marker_at, marker_at + 1 < text.size() ? 2 : 1);
            break;
        case StepAction::Close:
        case StepAction::CloseIndexedRead: {
            const std::size_t open = st.open_groups.back();
            st.open_groups.pop_back();
            if (!expand_group(engine, out, input, open, GroupEnd::Closer, marker_at + 1, generation,
                              step.hint_slot, step.kind() == StepAction::CloseIndexedRead))
                return false;
            break;
        }
        }
    }
    st.group_start = -1;
    return true;
}

Escapes escapes_after_expansion(const Runtime& engine) {
    return engine.statement.last_escape != std::string::npos ? Escapes::Honoured : Escapes::Absent;
}

} // namespace

bool expand_groups(Runtime& engine, std::string& buf) {
    std::string& in = engine.statement.expand_input;
    in.swap(buf);
    return expand_into(engine, ExpansionInput{in, &in}, buf);
}

TextResult evaluate_line(Runtime& engine, int line) {
    std::string& out = engine.statement.buffer;
    const std::string_view text = engine.image.statement(line);
    const std::span<const ExpansionStep> steps = engine.image.expansion_steps(line);
    const bool expanded = engine.statement.use_decoded_lines && !steps.empty()
                              ? expand_steps(engine, text, steps, out)
                              : expand_into(engine, ExpansionInput{text, nullptr}, out);
    if (!expanded) return std::nullopt;
    return split_and_dispatch(engine, out, TextPlace::Transient, escapes_after_expansion(engine));
}

TextResult evaluate_statement(Runtime& engine, std::string& buf) {
    if (!expand_groups(engine, buf)) return std::nullopt;
    // The split reads the buffer completely before the domain runs, so the domain may replace it.
    return split_and_dispatch(engine, buf, TextPlace::Transient, escapes_after_expansion(engine));
}

std::optional<std::string_view> join_plain_reads(Runtime& engine, int line) {
    std::string_view statement = engine.image.statement(line);
    // Put together in the spare split buffer, which becomes the split buffer once the line is whole:
    // the last statement's fields stay as they were if it takes the general path.
    char* out = engine.statement.spare_split.get();
    std::size_t length = 0;
    for (const LinePiece& piece : engine.image.plain_read_pieces(line)) {
        std::string_view text = statement.substr(piece.offset, piece.length);
        if (piece.is_variable) {
            text = plain_read_value(engine, text, piece.hint_slot);
            // A value with a marker byte must be escaped on its way in: the general path does that.
            if (has_escapable_byte(text)) return std::nullopt;
        }
        if (length + text.size() > limits::kStatementBytes) return std::nullopt;
        copy_bytes(out + length, text.data(), text.size());
        length += text.size();
    }
    engine.statement.take_spare_split();
    return std::string_view(out, length);
}

bool take_read_fields(Runtime& engine, int line) {
    StatementState& st = engine.statement;
    const ScriptImage& image = engine.image;
    const std::string_view statement = image.statement(line);
    // The statement put together byte for byte as join_plain_reads puts it, in the spare split buffer
    // that becomes the split buffer once every value is in; the fields are set where the split would
    // find them. A value with marker bytes, or a statement too long, leaves the fields as they were: the
    // line then takes the general path.
    char* const out = st.spare_split.get();
    std::size_t length = image.keyword_part_bytes(line);
    copy_bytes(out, statement.data(), length);
    std::array<FieldSpan, limits::kArgumentFields> placed;
    std::size_t n = 0;
    for (const FieldSpan& field : image.decoded_arguments(line)) {
        if (n > 0) out[length++] = marker::kSeparator;
        const std::size_t start = length;
        for (const LinePiece& part : image.argument_parts(field)) {
            std::string_view text = statement.substr(part.offset, part.length);
            if (part.is_variable) {
                text = plain_read_value(engine, text, part.hint_slot);
                if (has_escapable_byte(text) || length + text.size() >= limits::kStatementBytes) return false;
            }
            copy_bytes(out + length, text.data(), text.size());
            length += text.size();
        }
        placed[n++] = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length - start)};
    }
    out[length] = statement.back(); // the closer, which the split takes off the last field
    st.take_spare_split();

    for (int i = 0; i < st.keywords_used; ++i)
        st.keywords[static_cast<std::size_t>(i)] = std::string_view();
    for (int i = 0; i < st.arguments_used; ++i)
        st.arguments[static_cast<std::size_t>(i)] = std::string_view();
    std::size_t k = 0;
    for (const FieldSpan& field : image.decoded_keywords(line))
        st.keywords[k++] = std::string_view(out + field.offset, field.length);
    st.keywords_used = static_cast<int>(k);
    for (std::size_t a = 0; a < n; ++a)
        st.arguments[a] = std::string_view(out + placed[a].offset, placed[a].length);
    st.arguments_used = static_cast<int>(n);
    return true;
}

bool join_target_reads(Runtime& engine, int line, std::string& out) {
    const std::string_view target = engine.image.target(line);
    // Far from the statement limit every group's expansion fits, as the byte scan would find.
    std::size_t most = target.size();
    out.clear();
    for (const LinePiece& piece : engine.image.target_pieces(line)) {
        std::string_view text = target.substr(piece.offset, piece.length);
        if (piece.is_variable) {
            text = plain_read_value(engine, text, piece.hint_slot);
            most += 2 * text.size();
            if (most > limits::kStatementBytes) return false;
        }
        out.append(text);
    }
    return true;
}

namespace {

// The split of a statement that holds escaped bytes: the fields are unescaped in place as they are cut
// (a field never grows by unescaping), so the domains see every byte as it was meant. `data` is writable
// (the split buffer). Returns the argument field count being filled and whether it received a byte.
void split_escaped(StatementState& st, char* data, std::size_t size, int& filling, bool& received) {
    std::size_t read = 0;
    std::size_t write = 0;
    // Keyword part: words separated by unescaped 0x8E up to the unescaped argument opener.
    int field = 0;
    std::size_t field_start = 0;
    bool keyword_part = true;
    auto close_keyword = [&] {
        std::size_t length = write - field_start;
        st.keywords[static_cast<std::size_t>(field)] = std::string_view(
            data + field_start, length < limits::kKeywordFieldBytes ? length : limits::kKeywordFieldBytes);
    };
    while (read < size && keyword_part) {
        char c = data[read];
        if (c == marker::kEscape) {
            if (++read == size) break;
            if (field < limits::kKeywordFields) data[write++] = data[read];
            ++read;
        } else if (c == marker::kOpen) {
            keyword_part = false;
        } else if (c == marker::kSeparator) {
            ++read;
            if (field < limits::kKeywordFields) {
                close_keyword();
                ++field;
            }
            field_start = write;
        } else {
            if (field < limits::kKeywordFields) data[write++] = c;
            ++read;
        }
    }
    if (field < limits::kKeywordFields) {
        close_keyword();
        st.keywords_used = field + 1;
    } else {
        st.keywords_used = field;
    }

    filling = 0;
    received = false;
    if (read >= size) return;
    ++read; // the argument opener
    field_start = write;
    while (read < size) {
        char c = data[read++];
        if (c == marker::kSeparator) {
            st.arguments[static_cast<std::size_t>(filling)] =
                std::string_view(data + field_start, write - field_start);
            if (++filling == limits::kArgumentFields) return;
            field_start = write;
            received = false;
            continue;
        }
        if (c == marker::kEscape) {
            if (read == size) break;
            c = data[read++];
        }
        data[write++] = c;
        received = true;
    }
    st.arguments[static_cast<std::size_t>(filling)] =
        std::string_view(data + field_start, write - field_start);
}

} // namespace

TextResult split_and_dispatch(Runtime& engine, std::string_view text, TextPlace place, Escapes escapes) {
    StatementState& st = engine.statement;
    if (text.size() > limits::kStatementBytes) text = text.substr(0, limits::kStatementBytes);
    const bool escaped = escapes == Escapes::Honoured;
    if ((place == TextPlace::Transient || escaped) && text.size() > 0 && text.data() != st.split_copy.get()) {
        copy_bytes(st.split_copy.get(), text.data(), text.size());
        text = std::string_view(st.split_copy.get(), text.size());
    }
    for (int i = 0; i < st.keywords_used; ++i)
        st.keywords[static_cast<std::size_t>(i)] = std::string_view();
    for (int i = 0; i < st.arguments_used; ++i)
        st.arguments[static_cast<std::size_t>(i)] = std::string_view();
    bool well_formed = false;
    if (escaped) {
        int filling = 0;
        bool received = false;
        split_escaped(st, st.split_copy.get(), text.size(), filling, received);
        st.arguments_used = filling < limits::kArgumentFields ? filling + 1 : filling;
        well_formed = filling != limits::kArgumentFields && received;
        if (well_formed) st.arguments[static_cast<std::size_t>(filling)].remove_suffix(1);
    } else {
        split_plain_statement(text, st.keywords.data(), st.arguments.data(), st.keywords_used,
                              st.arguments_used, well_formed);
    }
    if (!well_formed) {
        const std::uint64_t generation = engine.events.handler_generation;
        report_script_error(engine, msg::kSyntaxCheck);
        if (engine.events.handler_generation != generation) return std::nullopt;
    }
    return dispatch(engine);
}

void take_decoded_fields(Runtime& engine, int line) {
    StatementState& st = engine.statement;
    const ScriptImage& image = engine.image;
    const char* const base = image.statement(line).data();
    // The argument fields follow the keyword fields: one walk sets both, then the rest of the fields
    // the last statement used are cleared.
    const std::span<const FieldSpan> keywords = image.decoded_keywords(line);
    const std::size_t keyword_count = keywords.size();
    const std::size_t argument_count = image.decoded_arguments(line).size();
    const FieldSpan* field = keywords.data();
    std::string_view* const keyword_fields = st.keywords.data();
    std::string_view* const argument_fields = st.arguments.data();
    for (std::size_t i = 0; i < keyword_count; ++i, ++field)
        keyword_fields[i] = std::string_view(base + field->offset, field->length);
    for (std::size_t i = 0; i < argument_count; ++i, ++field)
        argument_fields[i] = std::string_view(base + field->offset, field->length);
    for (std::size_t i = keyword_count; i < static_cast<std::size_t>(st.keywords_used); ++i)
        keyword_fields[i] = std::string_view();
    for (std::size_t i = argument_count; i < static_cast<std::size_t>(st.arguments_used); ++i)
        argument_fields[i] = std::string_view();
    st.keywords_used = static_cast<int>(keyword_count);
    st.arguments_used = static_cast<int>(argument_count);
}

TextResult dispatch_decoded_line(Runtime& engine, int line) {
    take_decoded_fields(engine, line);
    return dispatch(engine);
}

bool word_runs(Runtime& engine, std::string_view word, WordHandler handler) {
    for (const DomainEntry& entry : engine.words) {
        if (entry.keyword == word) return entry.handler == handler;
    }
    return false;
}

TextResult dispatch(Runtime& engine) {
    if (engine.statement.stop) return std::nullopt;
    std::string_view keyword = engine.keyword(1);
    for (const DomainEntry& entry : engine.words) {
        if (entry.keyword == keyword) return entry.handler(engine);
    }
    return unknown_command(engine);
}

TextResult unknown_command(Runtime& engine) {
    char name[limits::kFunctionNameBytes + 1];
    std::size_t length = 0;
    auto append = [&](std::string_view part) {
        std::size_t room = limits::kFunctionNameBytes - length;
        std::size_t count = part.size() < room ? part.size() : room;
        if (count != 0) std::memcpy(name + length, part.data(), count);
        length += count;
    };
    append(engine.keyword(1));
    for (int n = 2; n <= 4 && !engine.keyword(n).empty(); ++n) {
        append(":");
        append(engine.keyword(n));
    }
    return call_user_function(engine, std::string_view(name, length));
}

namespace {

// Counts a call attempt. False when the call is refused at the depth limits.
// Side effects: may queue `memoryfull` or ask the application to terminate.
bool enter_call_depth(Runtime& engine) {
    CallStack& calls = engine.calls;
    ++calls.depth;
    if (calls.depth == limits::kCallDepthMemoryFull) {
        engine.statement.abort = true;
        raise_event(engine, "memoryfull", RunMode::Queued, 0, Scope::Global);
    }
    if (calls.depth >= limits::kCallDepthTerminate) {
        engine.statement.abort = true;
        engine.events.terminating = true;
        engine.host().request_quit();
        --calls.depth; // the engine is ending: no frame is kept for this attempt
        return false;
    }
    if (engine.statement.abort) {
        // The refused attempt keeps its depth; its frame is marked so that a return passes over it.
        if (static_cast<int>(calls.frames.size()) <= calls.depth)
            calls.frames.resize(static_cast<std::size_t>(calls.depth) + 1);
        CallFrame& frame = calls.frames[static_cast<std::size_t>(calls.depth)];
        frame.refused = true;
        return false;
    }
    if (static_cast<int>(calls.frames.size()) <= calls.depth)
        calls.frames.resize(static_cast<std::size_t>(calls.depth) + 1);
    return true;
}

// Binds the declaration line's parameter names to the frame's arguments (at most `given` of them).
void bind_parameters(Runtime& engine, int declaration_line, const CallFrame& frame, int given) {
    std::string_view declaration = engine.image.statement(declaration_line);
    std::size_t open = declaration.find(marker::kOpen);
    if (open == std::string_view::npos) return;
    std::size_t p = open + 1;
    for (int k = 0; k < limits::kArgumentFields && p <= declaration.size(); ++k) {
        std::size_t stop = p;
        while (stop < declaration.size() && declaration[stop] != marker::kSeparator &&
               declaration[stop] != marker::kClose)
            ++stop;
        std::string_view parameter = declaration.substr(p, stop - p);
        if (parameter.size() > limits::kParameterNameBytes)
            parameter = parameter.substr(0, limits::kParameterNameBytes);
        if (!parameter.empty() && k < given) {
            // Copy: binding may report an error whose handler reuses the frame's texts.
            std::string value = frame.arguments[static_cast<std::size_t>(k)];
            set_variable(engine, parameter, value);
        }
        if (stop >= declaration.size() || declaration[stop] != marker::kSeparator) break;
        p = stop + 1;
    }
}

void load_line_into_buffer(Runtime& engine, int line) {
    if (line >= 0 && line < engine.image.line_count())
        engine.statement.buffer.assign(engine.image.statement(line));
    else
        engine.statement.buffer.clear();
}

} // namespace

TextResult call_user_function(Runtime& engine, std::string_view name) {
    std::string_view lookup = !name.empty() && name[0] == '_' ? name.substr(1) : name;
    int index = engine.image.function_index(lookup);
    if (index < 0) {
        engine.error_report.assign(name);
        report_script_error(engine, msg::kUnknownKeyword);
        engine.statement.abort = true;
        return std::nullopt;
    }
    // Deliberate: only the first function of a name is ever called, even when the name repeats.
    if (!enter_call_depth(engine)) return std::nullopt;

    StatementState& st = engine.statement;
    CallFrame& frame = engine.calls.frames[static_cast<std::size_t>(engine.calls.depth)];
    frame.refused = false;
    frame.function_name.assign(lookup);
    frame.return_line = engine.events.line_cursor;
    frame.saved_statement.assign(st.buffer);
    frame.group_start = st.group_start;
    frame.group_end = st.group_end;
    for (std::size_t k = 0; k < frame.arguments.size(); ++k)
        frame.arguments[k].assign(st.arguments[k]);
    frame.while_top = engine.control.while_top();
    frame.for_top = engine.control.for_top();

    int declaration = engine.image.functions()[static_cast<std::size_t>(index)].line;
    engine.calls.current_function.assign(lookup);
    if (engine.tracing) engine.host().show_author_line("function " + std::string(lookup));
    engine.events.line_cursor = declaration;
    bind_parameters(engine, declaration, frame, limits::kArgumentFields);

    engine.events.line_cursor = declaration + 1;
    load_line_into_buffer(engine, declaration + 1);
    st.repeat = true;
    st.abort = true;
    return std::nullopt;
}

bool call_function_directly(Runtime& engine, std::string_view name, std::span<const std::string> arguments) {
    int index = engine.image.function_index(name);
    if (index < 0) return false;
    if (!enter_call_depth(engine)) {
        engine.statement.abort = false;
        return false;
    }
    CallFrame& frame = engine.calls.frames[static_cast<std::size_t>(engine.calls.depth)];
    frame.refused = false;
    frame.function_name.assign(name);
    frame.return_line = engine.events.line_cursor;
    int given = static_cast<int>(arguments.size() < 12 ? arguments.size() : 12);
    for (int k = 0; k < limits::kArgumentFields; ++k)
        frame.arguments[static_cast<std::size_t>(k)] =
            k < given ? arguments[static_cast<std::size_t>(k)] : "";
    frame.saved_statement.clear();
    frame.group_start = -1;
    frame.group_end = 0;
    frame.while_top = engine.control.while_top();
    frame.for_top = engine.control.for_top();
    engine.calls.current_function.assign(name);

    int declaration = engine.image.functions()[static_cast<std::size_t>(index)].line;
    engine.events.line_cursor = declaration;
    bind_parameters(engine, declaration, frame, given);
    engine.events.line_cursor = declaration + 1;
    engine.statement.repeat = true;

    ++engine.events.handler_nesting;
    run_handler_loop(engine);
    --engine.events.handler_nesting;
    engine.statement.buffer.clear();
    return true;
}

std::string statement_source_form(const Runtime& engine) {
    std::string text(engine.keyword(1));
    for (int n = 2; n <= limits::kKeywordFields && !engine.keyword(n).empty(); ++n) {
        text += '.';
        text += engine.keyword(n);
    }
    text += '(';
    text += engine.argument(1);
    for (int n = 2; n <= limits::kArgumentFields && !engine.argument(n).empty(); ++n) {
        text += ',';
        text += engine.argument(n);
    }
    text += ')';
    return text;
}

std::string readable_line(std::string_view line) {
    std::string text;
    text.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == marker::kEscape) { // an escaped byte is text: it stands as it is
            if (i + 1 < line.size()) text += line[++i];
            continue;
        }
        switch (c) {
        case marker::kOpen:
            c = '(';
            break;
        case marker::kClose:
            c = ')';
            break;
        case marker::kGroupOpen:
            c = '[';
            break;
        case marker::kGroupClose:
            c = ']';
            break;
        case marker::kCondition:
            c = ' ';
            break;
        case marker::kSeparator:
            c = '.';
            break;
        default:
            break;
        }
        text += c;
    }
    return text;
}

std::string source_place(const Runtime& engine, int line) {
    const SourcePlace place = engine.line_map.place_of(line);
    std::string text(place.file);
    text += ':';
    text += integer_to_text(static_cast<std::int32_t>(place.line));
    return text;
}

std::string line_source_form(const Runtime& engine, int line) {
    if (line < 0 || line >= engine.image.line_count()) return {};
    return source_form(engine.image.target(line), engine.image.statement(line));
}

namespace {

// "FILE:LINE: message: statement" for the author; under the trace it is marked with "! " so the failing
// statement stands out among the traced ones.
void show_error_line(Runtime& engine, std::string_view message) {
    while (!message.empty() && (message.back() == ' ' || message.back() == ':'))
        message.remove_suffix(1);
    int line = engine.events.line_cursor;
    const int count = engine.image.line_count();
    // The end of the code is found one past the last line: the last line is the one to look at.
    if (line >= count && count > 0) line = count - 1;
    std::string text = engine.tracing ? "! " : "";
    if (line >= 0) {
        text += source_place(engine, line);
    } else {
        // Outside any line (no handler runs): the file alone.
        text += engine.line_map.place_of(0).file;
    }
    text += ": ";
    text += message;
    std::string statement = line_source_form(engine, line);
    if (!statement.empty()) {
        text += ": ";
        text += statement;
    }
    engine.host().show_author_line(text);
}

} // namespace

void report_script_error(Runtime& engine, std::string_view message) {
    if (engine.show_errors || engine.tracing) show_error_line(engine, message);
    if (engine.events.current_event == "_initialize") return;
    std::string place;
    if (!engine.calls.current_function.empty()) place = "function." + engine.calls.current_function;
    if (!engine.events.current_event.empty()) place = "event." + engine.events.current_event;

    int cursor = engine.events.line_cursor;
    std::string line_text;
    if (cursor >= 0 && cursor < engine.image.line_count()) {
        std::string line;
        if (!engine.image.target(cursor).empty()) {
            line.assign(engine.image.target(cursor));
            line += '=';
        }
        line += engine.image.statement(cursor);
        line_text = readable_line(line);
    }

    const std::string cursor_text = integer_to_text(cursor);
    const std::string statement_text = statement_source_form(engine);
    std::string& report = engine.error_report;
    report.clear();
    for (std::string_view part : {std::string_view(place), std::string_view(cursor_text), message,
                                  std::string_view(statement_text), std::string_view(line_text)}) {
        report += part;
        report += msg::kReportSeparator;
    }
    raise_event(engine, "error", RunMode::Now, 0, Scope::Global);
}

void fatal_message_box(Runtime& engine, std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        if (c == '#') c = '\n';
    }
    engine.host().fatal_message_box(shown);
}

} // namespace rova
