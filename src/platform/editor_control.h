// Editor controls: source-code editors that live inside script windows. Everything that links the
// editing component is the editor module, loaded by the platform layer when the first editor is made;
// the engine sees only these interfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace rova::platform {

// What an editor reports: the component's notification code and the character field of its record
// (the added character of a character-added notification, 0 where the record has none).
class EditorEvents {
  public:
    virtual ~EditorEvents() = default;
    virtual void editor_notified(int code, int character) = 0;
};

// A message parameter as a script gives it: a number, or a text the editor may read or write.
struct EditorParameter {
    bool is_text = false;
    std::int32_t number = 0;
    std::string_view text;
};

// One editor. It holds the component's widget weakly: once the window it lives in goes, the editor is
// gone too and every call does nothing (`send` gives 0, `read_text` an empty text). Letting go of this
// object leaves the widget in its window and stops its reports.
class EditorControl {
  public:
    virtual ~EditorControl() = default;
    virtual bool alive() const = 0;
    // Inside the parent window's client area.
    virtual void place(const Rect& area) = 0;
    virtual Rect area() const = 0;
    virtual void take_focus() = 0;
    virtual bool has_focus() const = 0;
    // Sends a message of the component and gives its result as a signed 32-bit number. Parameters the
    // component takes as addresses are checked against the message's own description first: a text
    // goes as a private copy, sized for what the message reads or writes; a number goes only as 0 (no
    // address), and document numbers only as numbers this module issued. Anything else is not sent and
    // gives 0.
    virtual std::int32_t send(std::int64_t message, const EditorParameter& first,
                              const EditorParameter& second) = 0;
    // Sends a message whose second parameter is a buffer of `length` + 1 bytes the component writes
    // into, and gives the text it wrote: at most `length` bytes, never more than the result says.
    virtual std::string read_text(std::int64_t message, std::int32_t first, std::int32_t length) = 0;
};

// The module's front: makes editors. `parent` is what Form::toolkit_widget() gives.
class EditorModule {
  public:
    virtual ~EditorModule() = default;
    virtual std::unique_ptr<EditorControl> create(void* parent, const Rect& area, EditorEvents& events) = 0;
};

// The module's file, from the running program's own place; empty when that is unknown.
std::string editor_module_path();

// Loads the module (it stays loaded for the rest of the process) and makes its front; none, with the
// reason in `problem`, when it cannot be loaded.
std::unique_ptr<EditorModule> load_editor_module(std::string& problem);

} // namespace rova::platform
