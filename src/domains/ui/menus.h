// The menu table's operations: making, filling and destroying menus, and the facts the `menu` commands
// read. Menus belong to the engine; a destroyed menu leaves no slot, item or bar that names it.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/engine.h"

namespace rova {

// Puts a new empty menu into slot n (0..9,999; other numbers do nothing). A menu already there that no
// window shows and no menu holds is destroyed; one that is still shown or held stays where it is
// shown, without a slot.
void create_menu(Engine& engine, std::int64_t number);

// Destroys the menu with its sub-menus at any depth: each leaves its slot, the menus that hold it
// and the windows that show it.
void destroy_menu(Engine& engine, MenuNode& menu);

// True when `inner` is `outer` or one of its sub-menus at any depth.
bool menu_within(const MenuNode& inner, const MenuNode& outer);

// Appends an item that opens `submenu`. Nothing happens when `menu` would come to hold itself.
void append_submenu(MenuNode& menu, MenuNode& submenu, std::string_view caption);
void append_separator(MenuNode& menu);
void append_text_item(MenuNode& menu, std::int32_t id, std::string_view caption, bool checked,
                      ItemEnabled enabled);

// The first text item with the command id, in the menu or its sub-menus (depth first).
struct ItemPlace {
    MenuNode* menu = nullptr;
    int position = -1;
    MenuItem* item() const { return menu ? &menu->items[static_cast<std::size_t>(position)] : nullptr; }
};
ItemPlace find_item(MenuNode& menu, std::int32_t id);

// Shows the item's mark and state as the engine keeps them.
void show_item_state(MenuNode& menu, int position);

// Makes the menu window w's bar; none takes the bar away. The window must exist. A bar taken away
// that no slot names, no other window shows and no menu holds is destroyed.
void set_window_bar(Engine& engine, int window, MenuNode* menu);

// A window is going: its bar goes with it, destroyed unless another window shows it or a menu holds it.
void release_window_menus(Engine& engine, int window);

} // namespace rova
