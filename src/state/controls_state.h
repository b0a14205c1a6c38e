// The tree view and input box of each script window: the controls themselves belong to the window's
// form; the engine keeps where to find them, what reports their events, and the tree's level styles.
#pragma once

#include <array>
#include <memory>

#include "platform/input_box.h"
#include "platform/tree_view.h"
#include "state/window_table.h"

namespace rova {

using TreeLevelStyles = std::array<platform::TreeLevelStyle, platform::kTreeLevelStyles>;

struct WindowControls {
    // The reporters outlive the controls: they are detached before a form goes.
    std::unique_ptr<platform::TreeViewEvents> tree_events;
    std::unique_ptr<platform::InputBoxEvents> input_events;
    platform::TreeView* tree = nullptr;  // the form's; none until a command needs it
    platform::InputBox* input = nullptr; // the form's; none until a command needs it
    bool multistyle = false;             // draw items with their level's style
    // Kept when the slot is reused; made at the first style a script sets.
    std::unique_ptr<TreeLevelStyles> level_styles;
};

struct ControlsState {
    std::array<WindowControls, kWindowSlots> windows;
    int caret_window = -1; // the window whose input box last had the focus
};

} // namespace rova
