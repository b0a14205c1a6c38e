#include "domains/ui/windows.h"

#include <cmath>

#include "domains/ui/controls.h"
#include "domains/ui/menus.h"
#include "domains/ui/motion.h"
#include "domains/ui/window_form.h"
#include "script/args.h"
#include "script/events.h"
#include "script/expressions.h"
#include "state/engine.h"

namespace rova {

namespace {

// Fresh values for a slot about to receive a form (construction of a window).
void reset_record(WindowRecord& record) {
    record = WindowRecord{};
}

bool is_zero_flag(std::string_view argument) {
    return !argument.empty() && argument.front() == '0';
}

bool is_one_flag(std::string_view argument) {
    return !argument.empty() && argument.front() == '1';
}

// Builds the form of a slot and its event bridge.
bool construct_form(Engine& engine, int index) {
    if (!engine.app.platform) return false;
    WindowRecord& record = engine.window_table.slots[index];
    reset_record(record);
    record.events = std::make_unique<WindowFormEvents>(engine, index);
    record.form = engine.app.platform->create_form(*record.events);
    record.stored_x = static_cast<float>(record.form->left()) * 100.0f;
    record.stored_y = static_cast<float>(record.form->top()) * 100.0f;
    return true;
}

} // namespace

void apply_movable_rule(WindowRecord& record, std::string_view mode) {
    if (mode.empty() || mode == "1") {
        record.movable = true;
        record.move_axis = 0;
    } else if (mode == "xonly") {
        record.movable = true;
        record.move_axis = 1;
    } else if (mode == "yonly") {
        record.movable = true;
        record.move_axis = 2;
    } else {
        record.movable = false;
        record.move_axis = 0;
    }
}

bool create_main_window(Engine& engine) {
    if (!construct_form(engine, 0)) return false;
    WindowRecord& record = engine.window_table.slots[0];
    engine.windows.names[0].clear();
    record.focus_skip = 2;
    record.load_pending = true;
    if (!engine.system_command.switches.hidden) {
        record.form->set_stay_on_top(true);
        record.form_style = 3;
    }
    if (engine.system_command.switches.hidden) {
        record.form->set_taskbar_entry(false);
        record.form->set_no_activate(true);
        record.form->move_to(0, 0);
        record.form->resize_to(0, 0);
    } else {
        record.form->set_taskbar_entry(engine.system_command.switches.show_in_taskbar);
    }
    return true;
}

void finish_main_window_load(Engine& engine) {
    WindowRecord& record = engine.window_table.slots[0];
    if (!record.form || !record.load_pending) return;
    if (engine.system_command.switches.hidden)
        record.form->hide();
    else
        record.form->set_stay_on_top(true);
    record.load_pending = false;
    raise_event(engine, "load", RunMode::Now, 0, Scope::Window);
    // The load handler may have ended the run and freed the form.
    if (!engine.system_command.switches.hidden && engine.window_table.slots[0].form)
        engine.window_table.slots[0].form->show();
}

TextResult create_window(Engine& engine, bool child) {
    WindowTable& table = engine.window_table;
    int slot = -1;
    for (int i = 1; i < kWindowSlots; ++i) {
        if (!table.slots[i].form) {
            slot = i;
            break;
        }
    }
    if (slot < 0 || !engine.app.platform) return std::nullopt;
    table.skip_once = slot;
    if (table.high_water <= slot) table.high_water = slot + 1;
    // The parent is resolved before the slot fills, so a window never becomes its own parent.
    const int parent = child ? resolve_window_name(engine, engine.keyword(2)) : -1;
    construct_form(engine, slot);
    WindowRecord& record = table.slots[slot];
    record.parent = parent;
    if (parent >= 0) record.form->set_parent_form(table.slots[parent].form.get());
    if (!is_zero_flag(engine.argument(1))) record.form->show();
    engine.windows.names[slot].assign(engine.argument(2));
    apply_movable_rule(record, engine.argument(3));
    if (!is_zero_flag(engine.argument(4)) && parent < 0) {
        record.form->set_stay_on_top(true);
        record.form_style = 3;
    }
    record.escape_closes = !is_zero_flag(engine.argument(5));
    record.right_click_closes = !is_zero_flag(engine.argument(6));
    record.can_go_out = is_one_flag(engine.argument(7));
    record.form->set_taskbar_entry(false);
    return number_text(slot);
}

bool is_window_within(const Engine& engine, int index, int ancestor) {
    // Parent links never form a cycle, so the walk ends within the table's size.
    for (int step = 0; step < kWindowSlots && engine.window_table.exists(index); ++step) {
        if (index == ancestor) return true;
        index = engine.window_table.slots[index].parent;
    }
    return false;
}

void unload_window(Engine& engine, int index) {
    WindowTable& table = engine.window_table;
    if (!table.exists(index) || table.slots[index].unloading) return;
    table.slots[index].unloading = true;
    // 1. Child windows go first, each through its own unload: a form destroyed with its children
    //    still inside would take their forms along while their slots still point at them.
    for (int child = 1; child < kWindowSlots; ++child) {
        WindowRecord& record = table.slots[child];
        if (child == index || !record.form || record.parent != index) continue;
        if (record.unloading) {
            // Its own unload is running further down the stack: it finishes there, outside this form.
            record.form->hide();
            record.form->set_parent_form(nullptr);
            record.parent = -1;
            continue;
        }
        unload_window(engine, child);
    }
    // 2. The events, while the group name still gives them their suffix.
    if (index > 0) raise_event(engine, "unload", RunMode::Now, index, Scope::Window);
    raise_event(engine, "window:close", RunMode::Queued, index, Scope::Window);
    // 3. Handlers may have given the window new children meanwhile: they leave the form before it goes.
    for (int child = 1; child < kWindowSlots; ++child) {
        WindowRecord& record = table.slots[child];
        if (child == index || !record.form || record.parent != index) continue;
        if (!record.unloading) {
            unload_window(engine, child);
        } else {
            record.form->set_parent_form(nullptr);
            record.parent = -1;
        }
    }
    // 4. Hide, free the group name, stop the timers and empty the slot. The form leaves the table
    //    before the platform frees it, so no slot ever points at a freed form.
    WindowRecord& record = table.slots[index];
    record.form->hide();
    // The status icon and the desktop bar go with their window.
    if (record.status_icon) record.form->hide_status_icon();
    if (record.desktop_bar) record.form->reserve_desktop_bar(std::nullopt);
    record.status_icon = false;
    record.desktop_bar = false;
    release_window_menus(engine, index);
    release_window_controls(engine, index);
    release_window_canvas(engine, index);
    engine.windows.names[index].clear();
    record.form->set_window_timer(0);
    record.timer_enabled = false;
    std::unique_ptr<platform::Form> form = std::move(record.form);
    if (engine.app.platform)
        engine.app.platform->retire_form(std::move(form));
    else
        form.reset();
    record.events.reset();
    record.unloading = false;
}

void close_window_by_user(Engine& engine, int index) {
    if (index == 0) {
        shutdown(engine);
        return;
    }
    unload_window(engine, index);
}

namespace {

// Moves a synced window to its stored place when it is elsewhere. Stored place and window are both
// the outer rectangle, so a window at its place is never moved. A window the window system keeps
// elsewhere (it refused the place, or put it back) is asked again once; the same answer twice ends
// the asking until the stored place or the window's place changes.
void apply_stored_position(WindowRecord& record) {
    platform::Form& form = *record.form;
    // The window system places a maximized or minimized window; stored places apply once it is normal.
    if (form.window_state() != platform::WindowState::Normal) return;
    const int left = motion::stored_to_pixels(record.stored_x);
    const int top = motion::stored_to_pixels(record.stored_y);
    const int now_left = form.left();
    const int now_top = form.top();
    if (left == now_left && top == now_top) return;
    if (record.sync_asked && record.sync_asked_left == left && record.sync_asked_top == top) {
        if (record.sync_refused && record.sync_refused_left == now_left && record.sync_refused_top == now_top)
            return;
        record.sync_refused = true;
        record.sync_refused_left = now_left;
        record.sync_refused_top = now_top;
    } else {
        record.sync_asked = true;
        record.sync_asked_left = left;
        record.sync_asked_top = top;
        record.sync_refused = false;
    }
    form.move_to(left, top);
}

} // namespace

void position_sync_pass(Engine& engine) {
    WindowTable& table = engine.window_table;
    for (int i = 0; i < table.high_water && i < kWindowSlots; ++i) {
        WindowRecord& record = table.slots[i];
        if (!record.form) continue;
        record.form->keep_frame_place();
        if (!record.position_sync) continue;
        if (i == table.skip_once) {
            table.skip_once = -1;
            continue;
        }
        apply_stored_position(record);
    }
}

} // namespace rova
