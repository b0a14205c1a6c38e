/*
 * Keeps the engine's menus: numbered slots point into an owning list of MenuNode, and each node
 * holds its items, the windows it is the bar of, and an optional platform menu whose item
 * positions match the node's one to one. Appending, removing and destroying update the node and
 * its platform menu together so those positions stay in step, and show_item_state pushes an item's
 * mark and greying to the platform. MenuChoice turns a platform choice into the engine's command
 * id and a queued `menu:click`. create_menu, set_window_bar and release_window_menus also destroy
 * a menu they leave with no window bar and no item opening it.
 */
#include <algorithm>
#include <vector>

#include "domains/ui/menus.h"
#include "script/events.h"

namespace rova {

namespace {

// The 16 bits of a command id the window system hands back.
constexpr std::int32_t kCommandIdMask = 0xFFFF;

// Turns the platform's report of a chosen item into the engine's menu command.
class MenuChoice final : public platform::MenuEvents {
  public:
    MenuChoice(Engine& engine, MenuNode& menu) : m_engine(engine), m_menu(menu) {}

    // An out-of-range position is ignored; for a valid one the engine's state is pushed back
    // first, then only an enabled text item produces a command.
    void chosen(int position) override {
        if (position < 0 || position >= static_cast<int>(m_menu.items.size())) return;
        const MenuItem& item = m_menu.items[static_cast<std::size_t>(position)];
        // The window system changes a mark on its own when an item is chosen; the engine's stands.
        show_item_state(m_menu, position);
        if (item.kind != MenuItemKind::Text || item.enabled != ItemEnabled::Enabled) return;
        // Only the low 16 bits are kept: id 0x12345 is reported as 0x2345.
        m_engine.menus.command_id = item.id & kCommandIdMask;
        // The event is raised for window 0, whatever window showed the menu.
        raise_event(m_engine, "menu:click", RunMode::Queued, 0, Scope::Window);
    }

  private:
    Engine& m_engine;
    MenuNode& m_menu;
};

// Scans every item of every node, so it is linear in the total number of items.
bool is_held(const Engine& engine, const MenuNode& menu) {
    for (const std::unique_ptr<MenuNode>& node : engine.menus.nodes)
        for (const MenuItem& item : node->items)
            if (item.submenu == &menu) return true;
    return false;
}

// `found` doubles as the visited list, so a submenu reachable by two paths is collected once and
// the recursion ends.
void collect_within(MenuNode& menu, std::vector<MenuNode*>& found) {
    if (std::find(found.begin(), found.end(), &menu) != found.end()) return;
    found.push_back(&menu);
    for (MenuItem& item : menu.items)
        if (item.submenu) collect_within(*item.submenu, found);
}

// Takes every item that opens `submenu` out of `menu`.
void remove_items_opening(MenuNode& menu, const MenuNode& submenu) {
    // Walking backwards keeps the positions of items not yet visited unchanged by each erase, and
    // the platform removal uses the same position as the model.
    for (int position = static_cast<int>(menu.items.size()) - 1; position >= 0; --position) {
        if (menu.items[static_cast<std::size_t>(position)].submenu != &submenu) continue;
        if (menu.shown) menu.shown->remove(position);
        menu.items.erase(menu.items.begin() + position);
    }
}

void take_bar_off(Engine& engine, MenuNode& menu, int window) {
    // Removes every occurrence of the window; the platform bar is only taken off if the window
    // still exists.
    std::erase(menu.bar_of, window);
    platform::Form* form =
        engine.window_table.exists(window) ? engine.window_table.slots[window].form.get() : nullptr;
    if (menu.shown && form) menu.shown->remove_bar(*form);
}

MenuNode* bar_of_window(Engine& engine, int window) {
    for (const std::unique_ptr<MenuNode>& node : engine.menus.nodes)
        if (std::find(node->bar_of.begin(), node->bar_of.end(), window) != node->bar_of.end())
            return node.get();
    return nullptr;
}

// Depth-first in item order, descending into a submenu before later items of the outer menu;
// `seen` keeps a shared submenu from being searched twice.
bool find_item_in(MenuNode& menu, std::int32_t id, ItemPlace& place, std::vector<const MenuNode*>& seen) {
    if (std::find(seen.begin(), seen.end(), &menu) != seen.end()) return false;
    seen.push_back(&menu);
    for (std::size_t position = 0; position < menu.items.size(); ++position) {
        MenuItem& item = menu.items[position];
        if (item.kind == MenuItemKind::Text && item.id == id) {
            place = {&menu, static_cast<int>(position)};
            return true;
        }
        if (item.submenu && find_item_in(*item.submenu, id, place, seen)) return true;
    }
    return false;
}

} // namespace

void create_menu(Engine& engine, std::int64_t number) {
    // Numbers outside 0 to kMenuSlots - 1 are ignored.
    if (number < 0 || number >= kMenuSlots) return;
    MenuNode*& slot = (*engine.menus.slots)[static_cast<std::size_t>(number)];
    if (slot) {
        MenuNode* previous = slot;
        slot = nullptr;
        // Unlinking first means destroy_menu will not clear the slot, which is about to hold the
        // new menu.
        previous->slot = -1;
        // Rebuilding a pop-up on every click must not leave the old ones behind.
        if (previous->bar_of.empty() && !is_held(engine, *previous)) destroy_menu(engine, *previous);
    }
    auto node = std::make_unique<MenuNode>();
    node->slot = static_cast<int>(number);
    // The node is heap-allocated, so the reference MenuChoice keeps stays valid when the
    // unique_ptr moves into the list.
    node->events = std::make_unique<MenuChoice>(engine, *node);
    // Without a platform the menu exists only in the engine model and `shown` stays null.
    if (engine.app.platform) node->shown = engine.app.platform->create_menu(*node->events);
    slot = node.get();
    engine.menus.nodes.push_back(std::move(node));
}

void destroy_menu(Engine& engine, MenuNode& menu) {
    std::vector<MenuNode*> going;
    collect_within(menu, going);
    for (MenuNode* node : going) {
        // Only holders outside the doomed set are edited; holders inside it are cleared wholesale
        // below.
        for (const std::unique_ptr<MenuNode>& holder : engine.menus.nodes)
            if (std::find(going.begin(), going.end(), holder.get()) == going.end())
                remove_items_opening(*holder, *node);
        while (!node->bar_of.empty())
            take_bar_off(engine, *node, node->bar_of.back());
        if (node->slot >= 0) (*engine.menus.slots)[static_cast<std::size_t>(node->slot)] = nullptr;
    }
    // The platform menus go holders first, so no item is left opening a menu that is gone.
    for (MenuNode* node : going) {
        node->shown.reset();
        // Clearing items drops the submenu pointers before any node is freed.
        node->items.clear();
    }
    // Erasing from the owning list frees the nodes and their MenuChoice objects.
    std::erase_if(engine.menus.nodes, [&](const std::unique_ptr<MenuNode>& node) {
        return std::find(going.begin(), going.end(), node.get()) != going.end();
    });
}

// True when inner is outer or reachable through submenu items; append_submenu uses it to refuse a
// link that would close a loop.
bool menu_within(const MenuNode& inner, const MenuNode& outer) {
    if (&inner == &outer) return true;
    for (const MenuItem& item : outer.items)
        if (item.submenu && menu_within(inner, *item.submenu)) return true;
    return false;
}

void append_submenu(MenuNode& menu, MenuNode& submenu, std::string_view caption) {
    // Example: if menu 2 already opens menu 1, adding 2 as a submenu of 1 is refused.
    if (menu_within(menu, submenu)) return;
    MenuItem item;
    item.kind = MenuItemKind::Submenu;
    item.submenu = &submenu;
    menu.items.push_back(item);
    if (menu.shown && submenu.shown) {
        menu.shown->add_submenu(caption, *submenu.shown);
    } else if (menu.shown) {
        // When the submenu has no platform menu, a plain text entry holds its position.
        menu.shown->add_text(caption); // keeps the positions in step
    }
}

void append_separator(MenuNode& menu) {
    MenuItem item;
    item.kind = MenuItemKind::Separator;
    menu.items.push_back(item);
    if (menu.shown) menu.shown->add_separator();
}

void append_text_item(MenuNode& menu, std::int32_t id, std::string_view caption, bool checked,
                      ItemEnabled enabled) {
    MenuItem item;
    item.id = id;
    item.checked = checked;
    item.enabled = enabled;
    menu.items.push_back(item);
    if (!menu.shown) return;
    menu.shown->add_text(caption);
    // Pushes the new item's initial check and greyed state to the platform.
    show_item_state(menu, static_cast<int>(menu.items.size()) - 1);
}

ItemPlace find_item(MenuNode& menu, std::int32_t id) {
    ItemPlace place;
    std::vector<const MenuNode*> seen;
    // The search result is ignored; with no match the default place, with no menu, is returned.
    find_item_in(menu, id, place, seen);
    return place;
}

void show_item_state(MenuNode& menu, int position) {
    if (!menu.shown) return;
    // The position must be in range for `items`; non-text items are left alone.
    const MenuItem& item = menu.items[static_cast<std::size_t>(position)];
    if (item.kind != MenuItemKind::Text) return;
    menu.shown->set_mark(position, item.checked, item.radio);
    // A disabled item that is not greyed looks enabled; choosing it does nothing (MenuChoice).
    menu.shown->set_greyed(position, item.enabled == ItemEnabled::Greyed);
}

void set_window_bar(Engine& engine, int window, MenuNode* menu) {
    MenuNode* previous = bar_of_window(engine, window);
    // Setting the same menu again, or clearing a window that has no bar, does nothing.
    if (previous == menu) return;
    if (previous) {
        take_bar_off(engine, *previous, window);
        // A bar whose slot went to another menu would otherwise stay until the end of the run.
        if (previous->slot < 0 && previous->bar_of.empty() && !is_held(engine, *previous))
            destroy_menu(engine, *previous);
    }
    if (!menu) return;
    // A menu may be the bar of several windows; each gets an entry in bar_of.
    menu->bar_of.push_back(window);
    if (menu->shown) menu->shown->show_as_bar(*engine.window_table.slots[window].form);
}

// Used when a window goes: its bar is taken off and destroyed if no other window shows it and no
// item opens it; the slot is not consulted.
void release_window_menus(Engine& engine, int window) {
    MenuNode* bar = bar_of_window(engine, window);
    if (!bar) return;
    take_bar_off(engine, *bar, window);
    if (bar->bar_of.empty() && !is_held(engine, *bar)) destroy_menu(engine, *bar);
}

} // namespace rova
