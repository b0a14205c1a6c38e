// The `menu` domain: numbered menu bars and pop-up menus, their items and states, a window's bar, and
// the pop-up shown at a point. Menu numbers that name no menu do nothing; item getters then give "0".
#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "domains/ui/menus.h"
#include "domains/ui/windows.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

TextResult create(Engine&);
TextResult popup(Engine&);
TextResult item(Engine&);
TextResult destroy(Engine&);
TextResult redraw(Engine&);
TextResult add(Engine&);
TextResult getitem(Engine&);
TextResult set(Engine&);

// Keyword field 2, compared in this order.
constexpr EngineWord kWords[] = {
    {"create", create}, {"popup", popup}, {"item", item},       {"destroy", destroy},
    {"redraw", redraw}, {"add", add},     {"getitem", getitem}, {"set", set},
};

MenuNode* menu_arg(Engine& engine, int n, std::int32_t fallback = 0) {
    return engine.menus.at(int_arg(engine, n, fallback));
}

// `center`, the end word (`right`, `bottom`), or the start for any other word.
platform::MenuAlign alignment(std::string_view word, std::string_view end) {
    if (word == "center") return platform::MenuAlign::Center;
    if (word == end) return platform::MenuAlign::End;
    return platform::MenuAlign::Start;
}

TextResult create(Engine& engine) {
    create_menu(engine, int_arg(engine, 1, 0));
    return std::nullopt;
}

// The choice, if any, comes back as the queued `menu:click` after the statement.
TextResult show_popup(Engine& engine) {
    int window = resolve_window_name(engine, engine.argument(1));
    if (window < 0) window = 0;
    MenuNode* menu = menu_arg(engine, 2);
    if (!menu || !menu->shown) return std::nullopt;
    platform::Form* owner =
        engine.window_table.exists(window) ? engine.window_table.slots[window].form.get() : nullptr;
    // The animation word (argument 7) is left to the window system's own style.
    menu->shown->pop_up(int_arg(engine, 3, 0), int_arg(engine, 4, 0), alignment(engine.argument(5), "right"),
                        alignment(engine.argument(6), "bottom"), owner);
    return std::nullopt;
}

TextResult popup(Engine& engine) {
    const std::string_view word = engine.keyword(3);
    if (word == "create") return create(engine);
    if (word == "show") return show_popup(engine);
    return unknown_command(engine);
}

// `menu.item.checked(n, id, state)`: "1" when the item was checked before.
TextResult item_checked(Engine& engine) {
    MenuNode* menu = menu_arg(engine, 1);
    const std::string_view state = engine.argument(3);
    if (!menu || (!state.empty() && state[0] != '0' && state[0] != '1')) return truth(false);
    const ItemPlace place = find_item(*menu, int_arg(engine, 2, 0));
    MenuItem* found = place.item();
    if (!found) return truth(false);
    const bool before = found->checked;
    found->checked = !state.empty() && state[0] == '1'; // an empty state clears the mark
    show_item_state(*place.menu, place.position);
    return truth(before);
}

// `menu.item.enabled(n, id, state)`: "1" when the item was enabled before.
TextResult item_enabled(Engine& engine) {
    MenuNode* menu = menu_arg(engine, 1);
    const std::string_view state = engine.argument(3);
    ItemEnabled wanted = ItemEnabled::Enabled;
    if (!state.empty()) {
        if (state[0] == '1')
            wanted = ItemEnabled::Enabled;
        else if (state[0] == '0')
            wanted = ItemEnabled::Greyed;
        else if (state[0] == '2')
            wanted = ItemEnabled::Disabled;
        else
            return truth(false);
    }
    if (!menu) return truth(false);
    const ItemPlace place = find_item(*menu, int_arg(engine, 2, 0));
    MenuItem* found = place.item();
    if (!found) return truth(false);
    const bool before = found->enabled == ItemEnabled::Enabled;
    found->enabled = wanted;
    show_item_state(*place.menu, place.position);
    return truth(before);
}

// `menu.item.radio(n, first, last, id)`: the items from the one with id `first` to the one with id
// `last`, in the menu that holds the first, share one choice: `id` gets the radio mark, the others
// lose theirs. Nothing happens when `id` stands outside that run.
TextResult item_radio(Engine& engine) {
    MenuNode* menu = menu_arg(engine, 1);
    if (!menu) return std::nullopt;
    const ItemPlace first = find_item(*menu, int_arg(engine, 2, 0));
    if (!first.menu) return std::nullopt;
    const ItemPlace last = find_item(*first.menu, int_arg(engine, 3, 0));
    const ItemPlace chosen = find_item(*first.menu, int_arg(engine, 4, 0));
    if (last.menu != first.menu || chosen.menu != first.menu) return std::nullopt;
    const int from = std::min(first.position, last.position);
    const int to = std::max(first.position, last.position);
    if (chosen.position < from || chosen.position > to) return std::nullopt;
    for (int position = from; position <= to; ++position) {
        MenuItem& entry = first.menu->items[static_cast<std::size_t>(position)];
        if (entry.kind != MenuItemKind::Text) continue;
        entry.checked = entry.radio = position == chosen.position;
        show_item_state(*first.menu, position);
    }
    return std::nullopt;
}

TextResult item(Engine& engine) {
    const std::string_view word = engine.keyword(3);
    if (word == "checked") return item_checked(engine);
    if (word == "enabled") return item_enabled(engine);
    if (word == "radio") return item_radio(engine);
    return unknown_command(engine);
}

TextResult destroy(Engine& engine) {
    if (MenuNode* menu = menu_arg(engine, 1)) destroy_menu(engine, *menu);
    return std::nullopt;
}

// Bars show every change at once here: nothing is left to redraw.
TextResult redraw(Engine&) {
    return std::nullopt;
}

TextResult add(Engine& engine) {
    const std::string_view word = engine.keyword(3);
    if (word != "popup" && word != "separator" && word != "item") return unknown_command(engine);
    MenuNode* menu = menu_arg(engine, 1);
    if (!menu) return std::nullopt;
    if (word == "popup") {
        if (MenuNode* submenu = menu_arg(engine, 2, 1)) append_submenu(*menu, *submenu, engine.argument(3));
    } else if (word == "separator") {
        append_separator(*menu);
    } else {
        // Argument 7 (a new column, with or without a line) has no counterpart here and is accepted.
        const ItemEnabled enabled = truth_arg(engine, 6)   ? ItemEnabled::Greyed
                                    : truth_arg(engine, 5) ? ItemEnabled::Disabled
                                                           : ItemEnabled::Enabled;
        append_text_item(*menu, int_arg(engine, 2, 1), engine.argument(3), truth_arg(engine, 4), enabled);
    }
    return std::nullopt;
}

TextResult getitem(Engine& engine) {
    return number_text(engine.menus.command_id);
}

TextResult set(Engine& engine) {
    const int window = resolve_window_name(engine, engine.argument(1));
    if (window < 0) {
        report_script_error(engine, msg::kWindowIndexInvalid);
        return truth(false);
    }
    set_window_bar(engine, window, menu_arg(engine, 2));
    return std::nullopt;
}

} // namespace

TextResult menu_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    // Only `popup`, `item` and `add` take a third word; each checks its own.
    const bool takes_third = word == "popup" || word == "item" || word == "add";
    if (!takes_third && !engine.keyword(3).empty()) return unknown_command(engine);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return unknown_command(engine);
}

} // namespace rova
