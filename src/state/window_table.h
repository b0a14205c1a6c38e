// The window table: 255 slots of script windows, slot 0 the main window, and the per-window record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/text.h"
#include "picture/surface.h"
#include "platform/platform.h"

namespace rova {

inline constexpr int kWindowSlots = 255;

struct WindowRecord {
    // The picture the window shows; none until something draws on it. Declared first so it outlives
    // the form that paints from it.
    std::unique_ptr<Surface> canvas;
    std::unique_ptr<platform::FormEvents> events; // declared first: the form goes before its events
    std::unique_ptr<platform::Form> form;         // none: the slot is empty
    float stored_x = 0;                           // hundredths of a pixel
    float stored_y = 0;
    bool position_sync = true;
    // What the position pass last asked for, and where the window stayed instead: a window system
    // that keeps the window elsewhere is asked again once, never on every pass.
    bool sync_asked = false;
    int sync_asked_left = 0;
    int sync_asked_top = 0;
    bool sync_refused = false;
    int sync_refused_left = 0;
    int sync_refused_top = 0;
    int parent = -1;
    bool movable = true;
    int move_axis = 0; // 0 both, 1 horizontal only, 2 vertical only
    bool escape_closes = true;
    bool right_click_closes = true;
    bool can_go_out = false;
    bool mouse_over = false;
    int drag_state = 0;
    int grab_x = 0;
    int grab_y = 0;
    std::uint32_t drag_start_tick = 0;
    int drag_start_left = 0;
    int drag_start_top = 0;
    int last_cursor_x = 0; // screen positions the move handler remembers
    int last_cursor_y = 0;
    int cursor_before_x = 0;
    int cursor_before_y = 0;
    bool key_held = false;
    int last_key = 0;
    char last_character = 0;
    bool load_pending = false;
    int focus_skip = 0;
    bool unloading = false; // an unload is under way: a second one does nothing
    int form_style = 0;     // 0 normal, 1 MDI child, 2 MDI frame, 3 stay on top
    bool timer_enabled = false;
    int timer_interval = 1000;
    // Motion: direction in degrees (0 down, 270 right), speed in hundredths of a pixel per step,
    // friction in tenths of a pixel per step. A new window keeps the direction its slot had.
    std::int32_t anim_speed = 0;
    std::int32_t anim_sensibility = -1;
    std::int32_t anim_friction = -1;
    bool anim_running = false; // the motion timer runs
    bool anim_busy = false;    // a step is under way: a step inside it does nothing
    bool status_icon = false;  // the window shows an icon in the status area
    bool desktop_bar = false;  // the window is registered as a desktop bar
};

struct WindowTable {
    // The table is torn down from the back so the main window's form goes last.
    ~WindowTable();
    std::array<WindowRecord, kWindowSlots> slots;
    // Kept apart from the record, which a new window resets: a window takes the direction its slot
    // last had.
    std::array<std::int32_t, kWindowSlots> anim_direction{};
    int high_water = 1;              // one more than the highest slot ever filled
    int skip_once = -1;              // the window the next position pass leaves alone
    int global_last_key = -1;        // the last key seen anywhere in the application (-1 before the first)
    bool told_no_compositor = false; // translucency without a compositor is logged once
    bool exists(int index) const {
        return index >= 0 && index < kWindowSlots && slots[index].form != nullptr;
    }
};

// "main" is 0; other texts are integers in 0..254 naming a filled slot; anything else is -1.
int resolve_window_name(const WindowTable& table, std::string_view name);

} // namespace rova
