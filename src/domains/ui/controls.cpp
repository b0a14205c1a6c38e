/*
 * Creates a script window's tree view and input box on first request and turns their platform
 * callbacks into script events queued for that window. The reporter objects live in the window's
 * WindowControls slot and are handed to the platform when a control is made; each callback raises
 * a named event with window scope. The input box's focus also records which window holds the
 * caret, and its keys are passed on to the window's own form events. Once made, a control is
 * returned from its cached pointer until release_window_controls detaches its events and forgets
 * it.
 */
#include "domains/ui/controls.h"

#include "script/events.h"

namespace rova {

namespace {

// Every callback ignores its arguments, so scripts learn only which event happened, not which key
// or button.
class TreeViewReporter final : public platform::TreeViewEvents {
  public:
    TreeViewReporter(Engine& engine, int window) : m_engine(engine), m_window(window) {}

    void click() override { raise("treeview:click"); }
    void double_click() override { raise("treeview:dblclick"); }
    void selection_changed() override { raise("treeview:onchange"); }
    void key_down(int) override { raise("treeview:keydown"); }
    void key_press(char) override { raise("treeview:keypress"); }
    void key_up(int) override { raise("treeview:keyup"); }
    void mouse_down(platform::MouseButton) override { raise("treeview:mouse:down"); }
    void mouse_move() override { raise("treeview:mouse:move"); }
    void mouse_up(platform::MouseButton) override { raise("treeview:mouse:up"); }
    void focus_in() override { raise("treeview:enter"); }
    void focus_out() override { raise("treeview:exit"); }

  private:
    // Events are queued rather than run at once, and scoped to this reporter's window.
    void raise(const char* name) { raise_event(m_engine, name, RunMode::Queued, m_window, Scope::Window); }

    Engine& m_engine;
    int m_window;
};

class InputBoxReporter final : public platform::InputBoxEvents {
  public:
    InputBoxReporter(Engine& engine, int window) : m_engine(engine), m_window(window) {}

    void changed() override { raise("inputbox:change"); }
    // The caret window is recorded before the event is raised, so a handler that reads
    // `inputbox.caret` already sees this box.
    void focus_in() override {
        m_engine.controls.caret_window = m_window;
        raise("inputbox:enter");
    }
    void focus_out() override { raise("inputbox:exit"); }
    void clicked() override { raise("inputbox:mouse:click"); }
    // The input box's keys are the window's keys too.
    void key_down(int key, bool escape_held) override {
        // Forwarding to the form lets window-level key handlers fire while the input box has the
        // focus.
        if (platform::FormEvents* form = form_events()) form->key_down(key, escape_held);
    }
    void key_press(char character) override {
        if (platform::FormEvents* form = form_events()) form->key_press(character);
    }
    void key_up(int key) override {
        if (platform::FormEvents* form = form_events()) form->key_up(key);
    }

  private:
    void raise(const char* name) { raise_event(m_engine, name, RunMode::Queued, m_window, Scope::Window); }
    // Null when the window has no form, in which case the key is dropped.
    platform::FormEvents* form_events() {
        WindowRecord& record = m_engine.window_table.slots[static_cast<std::size_t>(m_window)];
        return record.form ? record.events.get() : nullptr;
    }

    Engine& m_engine;
    int m_window;
};

// The index is cast to size_t, so callers must pass a non-negative window index.
WindowControls& controls_of(Engine& engine, int window) {
    return engine.controls.windows[static_cast<std::size_t>(window)];
}

} // namespace

platform::TreeView* tree_view_of(Engine& engine, int window) {
    WindowControls& controls = controls_of(engine, window);
    if (controls.tree != nullptr) return controls.tree;
    WindowRecord& record = engine.window_table.slots[static_cast<std::size_t>(window)];
    if (!record.form || !engine.app.platform) return nullptr;
    // The reporter is made once per slot and kept across later creations, since the platform is
    // given a reference to it.
    if (!controls.tree_events) controls.tree_events = std::make_unique<TreeViewReporter>(engine, window);
    controls.tree = engine.app.platform->create_tree_view(*record.form, *controls.tree_events);
    // A failed creation leaves the cached pointer null, so the next call tries again.
    if (controls.tree == nullptr) return nullptr;
    // A new window draws without level styles; the styles its slot had stay for when they are on.
    controls.multistyle = false;
    // Each saved level style, for levels 0 to kTreeLevelStyles - 1, is pushed onto the new tree so
    // it matches what the slot last had.
    if (controls.level_styles) {
        for (int level = 0; level < platform::kTreeLevelStyles; ++level)
            controls.tree->set_level_style(level, (*controls.level_styles)[static_cast<std::size_t>(level)]);
    }
    return controls.tree;
}

platform::InputBox* input_box_of(Engine& engine, int window) {
    WindowControls& controls = controls_of(engine, window);
    if (controls.input != nullptr) return controls.input;
    WindowRecord& record = engine.window_table.slots[static_cast<std::size_t>(window)];
    if (!record.form || !engine.app.platform) return nullptr;
    // As with the tree, one reporter per slot, reused whenever the box is made again.
    if (!controls.input_events) controls.input_events = std::make_unique<InputBoxReporter>(engine, window);
    controls.input = engine.app.platform->create_input_box(*record.form, *controls.input_events);
    return controls.input;
}

void release_window_controls(Engine& engine, int window) {
    WindowControls& controls = controls_of(engine, window);
    // Events are detached first so neither control can raise a script event for a window being
    // torn down.
    if (controls.tree != nullptr) controls.tree->detach_events();
    if (controls.input != nullptr) controls.input->detach_events();
    controls.tree = nullptr;
    controls.input = nullptr;
    controls.multistyle = false;
    // A caret window of -1 makes `inputbox.caret` report a default point instead of looking up
    // this slot.
    if (engine.controls.caret_window == window) engine.controls.caret_window = -1;
}

} // namespace rova
