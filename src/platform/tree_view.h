// The tree view every script window carries: a hierarchical list of items, hidden until a script shows
// it. Item texts are bytes, kept as given and shown decoded. Engine code includes only this header; the
// Qt implementation lives beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control.h"

namespace rova::platform {

// Level styles cover depths 0..23; deeper items draw with the last entry.
inline constexpr int kTreeLevelStyles = 24;

// How a depth level draws while the window's level styles are on. Colours are colour numbers
// (0x00BBGGRR).
struct TreeLevelStyle {
    std::string font_name; // empty: the control's font
    int font_size = 0;     // points; 0: 10
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::int32_t text = 0;
    std::int32_t back = 0;
    std::int32_t selected_text = 0;
    std::int32_t selected_back = 0;
    std::int32_t hot_text = 0;
    std::int32_t hot_back = 0;
};

// One item in depth-first order: its depth (0 = top level) and text.
struct TreeLine {
    int level = 0;
    std::string text;
};

enum class TreeSort { None, Data, Text, Both };

// The mouse cursor over a control, by the numbers scripts know (0 default, -21 hand, ...).
using CursorNumber = int;

// What the tree view reports.
class TreeViewEvents {
  public:
    virtual ~TreeViewEvents() = default;
    virtual void click() = 0;
    virtual void double_click() = 0;
    // The selected item changed (by the person or by a command), after the change delay.
    virtual void selection_changed() = 0;
    virtual void key_down(int key) = 0;
    virtual void key_press(char character) = 0;
    virtual void key_up(int key) = 0;
    virtual void mouse_down(MouseButton button) = 0;
    virtual void mouse_move() = 0;
    virtual void mouse_up(MouseButton button) = 0;
    virtual void focus_in() = 0;
    virtual void focus_out() = 0;
};

class TreeView : public Control {
  public:
    // A new item after the selected one among its siblings (at the end of the top level when nothing
    // is selected); it becomes selected, its label opens for editing when asked.
    virtual void add_item(std::string_view text, bool edit) = 0;
    // A new last child of the selected item, made visible and selected; false when nothing is selected.
    virtual bool add_child(std::string_view text, bool edit) = 0;
    // The selected item and its children go; false when nothing is selected.
    virtual bool delete_selected() = 0;
    virtual bool rename_selected(std::string_view text) = 0;
    // None when nothing is selected.
    virtual std::optional<std::string> selected_text() const = 0;
    // Every item in depth-first order.
    virtual std::vector<TreeLine> lines() const = 0;
    // Replaces every item. The lines must describe a tree: the first at level 0, each next one at most
    // one level deeper than the one before.
    virtual void replace_lines(const std::vector<TreeLine>& lines) = 0;
    virtual void collapse_all() = 0;
    virtual void expand_all() = 0;

    virtual void set_auto_expand(bool on) = 0;
    virtual void set_read_only(bool on) = 0;
    virtual void set_hide_selection(bool on) = 0;
    virtual void set_hot_track(bool on) = 0;
    virtual void set_show_buttons(bool on) = 0;
    virtual void set_show_lines(bool on) = 0;
    virtual void set_show_root(bool on) = 0;
    virtual void set_row_select(bool on) = 0;
    virtual void set_right_click_select(bool on) = 0;
    virtual void set_sort(TreeSort sort) = 0;
    virtual void set_cursor(CursorNumber cursor) = 0;
    // 0: the change is reported at once.
    virtual void set_change_delay(int milliseconds) = 0;
    virtual void set_indent(int pixels) = 0;
    virtual void set_bold(bool on) = 0;
    virtual void set_multistyle(bool on) = 0;
    // `level` is 0..kTreeLevelStyles-1; other levels are ignored.
    virtual void set_level_style(int level, const TreeLevelStyle& style) = 0;
};

} // namespace rova::platform
