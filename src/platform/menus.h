// Menus as the window system shows them. The engine keeps every fact about a menu (its items, their
// states, which menu holds which and which window shows which bar); a platform menu only shows what it
// is told. Items are addressed by position, in the order they were added.
#pragma once

#include <string_view>

namespace rova::platform {

class Form;

// What a menu reports. The engine gives one to each menu it makes.
class MenuEvents {
  public:
    virtual ~MenuEvents() = default;
    // The user chose the text item at this position.
    virtual void chosen(int position) = 0;
};

// Where a pop-up menu stands relative to its point.
enum class MenuAlign { Start, Center, End };

class Menu {
  public:
    virtual ~Menu() = default;
    virtual void add_text(std::string_view caption) = 0;
    virtual void add_separator() = 0;
    // An item that opens the other menu, which must outlive the item (remove it first).
    virtual void add_submenu(std::string_view caption, Menu& submenu) = 0;
    virtual void remove(int position) = 0;
    // The mark of a text item: none, a check mark, or a radio-button mark.
    virtual void set_mark(int position, bool marked, bool radio) = 0;
    virtual void set_greyed(int position, bool greyed) = 0;
    // Shows the menu as the form's menu bar, along its top edge; a menu may be the bar of several forms.
    virtual void show_as_bar(Form& form) = 0;
    virtual void remove_bar(Form& form) = 0;
    // Shows the menu as a pop-up at the screen point and returns when it closes; a choice is reported
    // through MenuEvents before it returns. Without a display it returns at once, as if dismissed.
    virtual void pop_up(int x, int y, MenuAlign horizontal, MenuAlign vertical, Form* owner) = 0;
};

} // namespace rova::platform
