// The editor controls of `sci`: 5,000 slots, each holding its editor weakly (an editor whose window went
// answers nothing), and what the last notification said.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/editor_control.h"

namespace rova {

inline constexpr int kEditorSlots = 5000;

struct EditorSlot {
    std::unique_ptr<platform::EditorEvents> events; // declared first: the editor goes before its events
    std::unique_ptr<platform::EditorControl> control;
};

struct EditorState {
    // Loaded at the first `create`; declared first so that it outlives every editor it made.
    std::unique_ptr<platform::EditorModule> module;
    bool module_tried = false;
    std::vector<EditorSlot> slots; // sized at the first `create`
    int high_water = -1;           // the highest editor number ever created
    int last_author = -1;          // the last notification: the editor's number, its code and character
    int last_code = -1;
    int last_character = -1;
};

} // namespace rova
