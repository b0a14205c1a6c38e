// The `sci` domain: source-code editors in script windows. The engine creates, places and focuses them
// and passes numbered messages of the editing component through; everything else is the script's.
#include <cstdio>
#include <string>

#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "domains/ui/windows.h"
#include "script/args.h"
#include "script/events.h"
#include "script/interpreter.h"

namespace rova {

namespace {

TextResult sci_eventauthor(Engine&);
TextResult sci_messagereceived(Engine&);
TextResult sci_charreceived(Engine&);

// `sci.<word>`; any other word is an editor number.
constexpr EngineWord kWords[] = {
    {"eventauthor", sci_eventauthor},
    {"messagereceived", sci_messagereceived},
    {"charreceived", sci_charreceived},
};

TextResult editor_sendmessage(Engine&, int);
TextResult editor_pos(Engine&, int);
TextResult editor_setfocus(Engine&, int);
TextResult editor_getstring(Engine&, int);
TextResult editor_create(Engine&, int);

struct EditorWord {
    std::string_view keyword;
    TextResult (*handler)(Engine&, int);
};

// `sci.<e>.<word>`; the number may name no editor (the word then does nothing).
constexpr EditorWord kEditorWords[] = {
    {"sendmessage", editor_sendmessage}, {"pos", editor_pos},       {"setfocus", editor_setfocus},
    {"getstring", editor_getstring},     {"create", editor_create},
};

// Reports of one slot's editor. The editor is matched by object: only the editor the slot holds
// reports here, and it stops reporting when the slot lets go of it.
class SlotEvents final : public platform::EditorEvents {
  public:
    SlotEvents(Engine& engine, int slot, int window) : m_engine(engine), m_slot(slot), m_window(window) {}

    void editor_notified(int code, int character) override {
        EditorState& editors = m_engine.editors;
        editors.last_author = m_slot;
        editors.last_code = code;
        editors.last_character = character;
        raise_event(m_engine, "sci:notify", RunMode::Queued, m_window, Scope::Global);
    }

  private:
    Engine& m_engine;
    int m_slot;
    int m_window;
};

TextResult sci_eventauthor(Engine& engine) {
    return number_text(engine.editors.last_author);
}

TextResult sci_messagereceived(Engine& engine) {
    return number_text(engine.editors.last_code);
}

TextResult sci_charreceived(Engine& engine) {
    return number_text(engine.editors.last_character);
}

// The editor a number names; none for numbers outside the table, empty slots and editors whose window
// went.
platform::EditorControl* editor_at(Engine& engine, int number) {
    if (number < 0 || number >= kEditorSlots) return nullptr;
    std::vector<EditorSlot>& slots = engine.editors.slots;
    if (static_cast<std::size_t>(number) >= slots.size()) return nullptr;
    platform::EditorControl* control = slots[static_cast<std::size_t>(number)].control.get();
    return control != nullptr && control->alive() ? control : nullptr;
}

// Keyword field 4: its first character says how argument 2 goes, its second how argument 3 goes.
platform::EditorParameter parameter(const Engine& engine, int argument, bool as_text) {
    return {as_text, int_arg(engine, argument, 0), engine.argument(argument)};
}

TextResult editor_sendmessage(Engine& engine, int number) {
    platform::EditorControl* editor = editor_at(engine, number);
    if (editor == nullptr) return number_text(0);
    const std::string_view how = engine.keyword(4);
    const bool first_text = how.size() > 0 && how[0] == 's';
    const bool second_text = how.size() > 1 && how[1] == 's';
    return number_text(editor->send(int_arg(engine, 1, 0), parameter(engine, 2, first_text),
                                    parameter(engine, 3, second_text)));
}

TextResult editor_pos(Engine& engine, int number) {
    if (platform::EditorControl* editor = editor_at(engine, number))
        editor->place(
            {int_arg(engine, 1, 0), int_arg(engine, 2, 0), int_arg(engine, 3, 100), int_arg(engine, 4, 100)});
    return std::nullopt;
}

TextResult editor_setfocus(Engine& engine, int number) {
    if (platform::EditorControl* editor = editor_at(engine, number)) editor->take_focus();
    return std::nullopt;
}

TextResult editor_getstring(Engine& engine, int number) {
    platform::EditorControl* editor = editor_at(engine, number);
    if (editor == nullptr) return std::string();
    return editor->read_text(int_arg(engine, 1, 0), int_arg(engine, 2, 0), int_arg(engine, 3, 0));
}

// The module is loaded once; a module that cannot be loaded makes every `create` give 0.
platform::EditorModule* editor_module(Engine& engine) {
    EditorState& editors = engine.editors;
    if (!editors.module_tried) {
        editors.module_tried = true;
        std::string problem;
        editors.module = platform::load_editor_module(problem);
        if (!editors.module) std::fprintf(stderr, "editors are not available: %s\n", problem.c_str());
    }
    return editors.module.get();
}

TextResult editor_create(Engine& engine, int number) {
    platform::EditorModule* module = editor_module(engine);
    if (module == nullptr || number < 0 || number >= kEditorSlots) return number_text(0);
    const int window = resolve_window_name(engine, engine.argument(1));
    if (window < 0) {
        report_script_error(engine, msg::kWindowIndexInvalid);
        return number_text(0);
    }
    EditorState& editors = engine.editors;
    if (editors.slots.empty()) editors.slots.resize(kEditorSlots);
    EditorSlot& slot = editors.slots[static_cast<std::size_t>(number)];
    // The earlier editor stays in its window but is no longer addressed, and reports nothing more.
    slot.control.reset();
    slot.events = std::make_unique<SlotEvents>(engine, number, window);
    void* host = engine.window_table.slots[static_cast<std::size_t>(window)].form->toolkit_widget();
    const platform::Rect area{int_arg(engine, 2, 0), int_arg(engine, 3, 0), int_arg(engine, 4, 200),
                              int_arg(engine, 5, 200)};
    slot.control = module->create(host, area, *slot.events);
    if (number > editors.high_water) editors.high_water = number;
    return number_text(1);
}

} // namespace

TextResult sci_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords)
        if (entry.keyword == word) return entry.handler(engine);
    const std::string_view sub = engine.keyword(3);
    for (const EditorWord& entry : kEditorWords)
        if (entry.keyword == sub) return entry.handler(engine, evaluate_integer(word, 0));
    return unknown_command(engine);
}

} // namespace rova
