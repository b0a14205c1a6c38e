// The language runtime's state: the loaded image, the statement being evaluated, the call stack, the
// events, the variables and loop stacks, and the table of words the dispatcher hands statements to.
// It knows nothing of windows, packages or the system: the floors above reach it through the Engine,
// which is a Runtime with every subsystem's state beside it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "base/text.h"
#include "script/engine_host.h"
#include "script/line_map.h"
#include "script/script_image.h"
#include "script/variable_store.h"

namespace rova {

class Runtime;

// A word of the dispatch table: the first entry whose keyword equals keyword field 1 runs.
using WordHandler = TextResult (*)(Runtime&);
struct DomainEntry {
    std::string_view keyword;
    WordHandler handler;
};

// The statement being executed: its buffer, its split fields and the evaluator's flags.
struct StatementState {
    std::string buffer; // the statement being evaluated, expanded in place
    // The split fields are views, either into the image (a line without groups is never copied) or into
    // split_copy, which has a fixed capacity and is never reallocated: a nested statement overwrites the
    // fields' bytes, as it overwrites the fields themselves, but never frees them.
    std::array<std::string_view, limits::kKeywordFields> keywords;   // keyword fields 1..6 (index 0..5)
    std::array<std::string_view, limits::kArgumentFields> arguments; // argument fields 1..13 (index 0..12)
    std::unique_ptr<char[]> split_copy{new char[limits::kStatementBytes + 1]};
    int keywords_used = 0; // fields the last split may have filled
    int arguments_used = 0;
    int group_start = -1; // positions of the group whose statement is being dispatched; -1: whole statement
    int group_end = 0;
    bool abort = false;  // the statement must not be evaluated further
    bool repeat = false; // the buffer holds a statement to evaluate before the cursor moves on
    bool stop = false;   // shutdown: every dispatch returns no text, raise event refuses everything
    // Lines decoded at load take their fields from the decoded form; off, every line is split as text
    // (the two must agree: the differential checks compare them).
    bool use_decoded_lines = true;
    std::string target_buffer;                // an assignment target while its groups are expanded
    std::vector<VariableHint> variable_hints; // per hint slot of the image: where its variable was found last
    std::uint64_t hints_image = 0;            // the fingerprint of the image the hints are for
    std::string read_scratch;                 // a variable's value on its way into the buffer
    // Group expansion reads an image line, or the statement moved into expand_input, and writes the
    // expanded text to the statement's buffer, keeping the output positions of the groups still open:
    // one pass, whatever the depth.
    std::string expand_input;
    std::vector<std::uint32_t> open_groups;
    // Where the last escape byte was written to the output (npos: none since the expansion began). A
    // group's content that starts after it holds no escapes.
    std::size_t last_escape = std::string::npos;
    std::string name_scratch; // a variable name from a group, unescaped
    // The dispatch table last asked whether `for` runs the loop words, and the answer.
    std::span<const DomainEntry> for_words_checked;
    bool for_is_loop_word = false;
    // A decoded line's statement while it is put together from the variables: it becomes split_copy
    // when the line is whole, and the old split_copy the spare. Until then the last statement's fields
    // stay as they were, for a line that takes the general path instead.
    std::unique_ptr<char[]> spare_split{new char[limits::kStatementBytes + 1]};
    void take_spare_split() { std::swap(split_copy, spare_split); }
};

struct CallFrame {
    bool refused = false; // a call refused at the depth limit: the frame holds nothing to return to
    int return_line = -1;
    std::string function_name;
    std::array<std::string, limits::kArgumentFields> arguments;
    std::string saved_statement;
    int group_start = -1;
    int group_end = 0;
    int while_top = -1; // loop stack heights at the call, restored by the return
    int for_top = -1;
};

struct CallStack {
    std::vector<CallFrame> frames; // grows on first use up to the frame limit
    int depth = -1;                // -1: no script function runs
    std::string current_function;
};

struct PendingEvent {
    std::string name;
    std::uint32_t due = 0; // millisecond tick; 0 means at once
    std::int16_t window = 0;
};

struct EventState {
    int line_cursor = -1;
    std::string current_event;
    int event_window = 0;
    std::array<PendingEvent, limits::kPendingEvents> pending;
    int pending_count = 0;                // slots are packed from 0
    bool halt = false;                    // `app.close`: the handler loop returns after the current statement
    bool terminating = false;             // the call depth ran away: no more statements run
    int handler_nesting = 0;              // handler loops running, one inside another through run-now raises
    int run_now_nesting = 0;              // of those, the ones a run-now raise started (bounded)
    std::uint64_t handler_generation = 0; // counts handler starts: a statement notices it was overtaken
    // Set from another thread (the run's time limit): the running handler stops before its next statement.
    const std::atomic<bool>* interrupt = nullptr;
    bool interrupted() const { return interrupt && interrupt->load(std::memory_order_relaxed); }
};

struct ForFrame {
    int loop_line = 0;
    std::int32_t end = 0;
    std::int32_t step = 1;
    std::int32_t current = 0;
    int variable = -1;
    // The decimal text of current, kept by the decoded `for.next` so that a step adds to its digits;
    // text_size 0: not kept (another way of stepping the loop has moved current since).
    std::uint8_t text_size = 0;
    char text[11];
};

struct ControlStacks {
    std::vector<int> whiles; // line numbers of `while` heads
    std::vector<ForFrame> fors;
    int while_top() const { return static_cast<int>(whiles.size()) - 1; }
    int for_top() const { return static_cast<int>(fors.size()) - 1; }
};

// The part of the window table the interpreter reads: the group name of each window index.
struct WindowGroups {
    std::array<std::string, 255> names;
    std::string_view name_of(int window) const {
        return window >= 0 && window < static_cast<int>(names.size()) ? std::string_view(names[window])
                                                                      : std::string_view();
    }
};

class Runtime {
  public:
    // With no host the runtime uses a PlainHost of its own. The dispatch table starts empty: every
    // statement then takes the unknown command path.
    explicit Runtime(EngineHost* host = nullptr);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    EngineHost& host() { return *m_host; }

    std::string_view keyword(int n) const { return statement.keywords[static_cast<std::size_t>(n - 1)]; }
    std::string_view argument(int n) const { return statement.arguments[static_cast<std::size_t>(n - 1)]; }

    ScriptImage image;
    StatementState statement;
    CallStack calls;
    EventState events;
    VariableStore variables;
    ControlStacks control;
    WindowGroups windows;
    std::span<const DomainEntry> words; // the dispatch table, in its documented order
    std::string error_report;           // the last script error's report
    LineMap line_map;                   // the source file and line of each image line
    bool tracing = false;
    bool show_errors = false; // every script error is also shown as one line to the author

  private:
    std::unique_ptr<PlainHost> m_own_host;
    EngineHost* m_host;
};

} // namespace rova
