// The menu table: 10,000 numbered slots of menus. The engine keeps every fact about a menu here (its
// items with their states, which menu opens which, which windows show it as their bar); the platform
// menu only shows them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/menus.h"

namespace rova {

inline constexpr int kMenuSlots = 10'000;

enum class MenuItemKind { Text, Separator, Submenu };
// An item's enabled state as scripts set it: greyed items and disabled items cannot be chosen; only
// greyed ones look it.
enum class ItemEnabled { Enabled = 0, Greyed = 1, Disabled = 2 };

struct MenuNode;

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Text;
    std::int32_t id = 0; // a text item's command id as the script gave it
    MenuNode* submenu = nullptr;
    bool checked = false;
    bool radio = false; // the mark is a radio-button mark
    ItemEnabled enabled = ItemEnabled::Enabled;
};

struct MenuNode {
    int slot = -1; // the slot that names it; -1 once another menu took the slot
    std::vector<MenuItem> items;
    std::vector<int> bar_of; // the windows that show it as their bar
    // Declared last: the platform menu goes first, before the events it reports to.
    std::unique_ptr<platform::MenuEvents> events;
    std::unique_ptr<platform::Menu> shown; // none without a window system
};

struct MenuTable {
    MenuTable() : slots(std::make_unique<std::array<MenuNode*, kMenuSlots>>()) { slots->fill(nullptr); }
    // Every live menu; the slots and the items point into it.
    std::vector<std::unique_ptr<MenuNode>> nodes;
    std::unique_ptr<std::array<MenuNode*, kMenuSlots>> slots;
    // The id of the item chosen last, cut to 16 bits; -1 before the first choice.
    std::int32_t command_id = -1;

    MenuNode* at(std::int64_t number) const {
        return number >= 0 && number < kMenuSlots ? (*slots)[static_cast<std::size_t>(number)] : nullptr;
    }
};

} // namespace rova
