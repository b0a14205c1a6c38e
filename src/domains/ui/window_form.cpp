/*
 * WindowFormEvents receives one form's platform callbacks and turns them into queued,
 * window-scoped script events for the window at m_index, keeping per-window input state in that
 * window's WindowRecord. A left press on a movable window records the grab point, the tick, the
 * start position and the cursor samples. Moves after kDragDelayMs then compute a clamped position
 * into stored_x and stored_y and raise `move`. The release either throws the window through
 * throw_window, when its position changed, or raises `mouse:click`. Key events suppress repeats of
 * a held key, enter and leave are deduplicated through mouse_over, and motion timer ticks go to
 * step_window_motion.
 */
#include "domains/ui/window_form.h"

#include <algorithm>

#include "domains/ui/window_motion.h"
#include "domains/ui/windows.h"
#include "script/events.h"
#include "state/engine.h"

namespace rova {

namespace {

// A drag moves the window only after the button has been down this long.
constexpr std::uint32_t kDragDelayMs = 180;

} // namespace

// Every event of this class goes through here: queued, with window scope, for this index.
void WindowFormEvents::raise(const char* name) {
    raise_event(m_engine, name, RunMode::Queued, m_index, Scope::Window);
}

void WindowFormEvents::mouse_down(platform::MouseButton button, platform::Point at, platform::Point screen) {
    WindowRecord& record = m_engine.window_table.slots[m_index];
    if (!record.form) return;
    // Any button takes focus first, so even a middle or right press focuses the window.
    record.form->take_focus();
    if (button != platform::MouseButton::Left) return;
    if (record.movable) {
        // A drag_state of 2 is what mouse_move checks before dragging and what step_window_motion
        // passes on as a drag flag. Each release sets it back to 0.
        record.drag_state = 2;
        record.grab_x = at.x;
        record.grab_y = at.y;
        record.drag_start_tick = m_engine.host().tick_ms();
        record.drag_start_left = record.form->left();
        record.drag_start_top = record.form->top();
        // Both samples start at the press point, so a drag of a single pointer event throws the
        // window from where the drag began (not from the screen's corner).
        record.last_cursor_x = record.cursor_before_x = screen.x;
        record.last_cursor_y = record.cursor_before_y = screen.y;
        // A press stops a gliding window: the next step ends its motion unless the release throws it.
        record.anim_speed = 0;
    }
    raise("mouse:down");
}

void WindowFormEvents::mouse_move(platform::Point at, platform::Point screen) {
    WindowRecord& record = m_engine.window_table.slots[m_index];
    if (!record.form) return;
    const int x = at.x;
    const int y = at.y;
    const int screen_x = screen.x;
    const int screen_y = screen.y;
    // A press becomes a drag only after kDragDelayMs. For example, a move 100 ms after the press
    // leaves the window in place, while one at 200 ms drags it.
    if (record.drag_state == 2 && record.movable &&
        m_engine.host().tick_ms() - record.drag_start_tick > kDragDelayMs) {
        // The new corner is the form's current corner plus the pointer's offset from the grab
        // point. Example: left 100, grab_x 10, pointer at 15 gives 105.
        int left = record.form->left() + x - record.grab_x;
        int top = record.form->top() + y - record.grab_y;
        if (!record.can_go_out) {
            int limit_x = 0;
            int limit_y = 0;
            if (m_engine.window_table.exists(record.parent)) {
                const platform::Form& parent = *m_engine.window_table.slots[record.parent].form;
                limit_x = parent.width() - record.form->width();
                limit_y = parent.height() - record.form->height();
            } else if (m_engine.app.platform) {
                limit_x = m_engine.app.platform->screen_width() - record.form->width();
                limit_y = m_engine.app.platform->screen_height() - record.form->height();
            }
            // Example on a 1920-wide screen with a 400-wide form: the limit is 1520, so -30
            // becomes 0 and 1600 becomes 1520. A form wider than the area has a negative limit,
            // which max raises to 0, so the window is pinned at 0.
            left = std::min(std::max(left, 0), std::max(limit_x, 0));
            top = std::min(std::max(top, 0), std::max(limit_y, 0));
        }
        // The position is kept in hundredths (105 becomes 10500), and move_axis 2 leaves x alone
        // while 1 leaves y alone.
        if (record.move_axis != 2) record.stored_x = static_cast<float>(left) * 100.0f;
        if (record.move_axis != 1) record.stored_y = static_cast<float>(top) * 100.0f;
        raise("move");
    }
    // The comparison is with the sample two moves back. The shift below keeps the last two screen
    // samples, which throw_window reads on release.
    if (screen_x != record.cursor_before_x || screen_y != record.cursor_before_y) raise("mouse:move");
    record.cursor_before_x = record.last_cursor_x;
    record.cursor_before_y = record.last_cursor_y;
    record.last_cursor_x = screen_x;
    record.last_cursor_y = screen_y;
}

void WindowFormEvents::mouse_up(platform::MouseButton button, platform::Point, platform::Point screen) {
    WindowRecord& record = m_engine.window_table.slots[m_index];
    if (!record.form) return;
    // A middle release only ends a drag and raises no event.
    if (button == platform::MouseButton::Middle) {
        record.drag_state = 0;
        return;
    }
    if (button == platform::MouseButton::Right) {
        record.drag_state = 0;
        // With right-click closing on, the window closes and neither right-click event is raised.
        if (record.right_click_closes) {
            close_window_by_user(m_engine, m_index);
            return;
        }
        raise("mouse:rightclick");
        raise("mouse:right:click");
        return;
    }
    record.drag_state = 0;
    raise("mouse:up");
    // A `mouse:up` handler may have closed the window, and then nothing more is done for this
    // release.
    if (!m_engine.window_table.exists(m_index)) return; // the handler of mouse:up closed it
    // The comparison is with the position saved at the press. Example: a press at left 100 and a
    // release at left 140 throws the window, while a release still at 100 raises `mouse:click`.
    const bool moved = record.movable && (record.form->left() != record.drag_start_left ||
                                          record.form->top() != record.drag_start_top);
    if (moved)
        throw_window(m_engine, m_index, screen);
    else
        raise("mouse:click");
}

void WindowFormEvents::motion_step() {
    step_window_motion(m_engine, m_index);
}

void WindowFormEvents::status_icon(platform::StatusIconInput input) {
    using platform::StatusIconInput;
    // A right press raises two event names, and every other input raises one.
    switch (input) {
    case StatusIconInput::LeftDown:
        raise("statusicon:mouse:down");
        break;
    case StatusIconInput::LeftUp:
        raise("statusicon:mouse:up");
        break;
    case StatusIconInput::LeftDoubleClick:
        raise("statusicon:mouse:dblclick");
        break;
    case StatusIconInput::RightDown:
        raise("statusicon:mouse:rightclick");
        raise("statusicon:mouse:right:down");
        break;
    case StatusIconInput::RightUp:
        raise("statusicon:mouse:right:up");
        break;
    case StatusIconInput::RightDoubleClick:
        raise("statusicon:mouse:right:dblclick");
        break;
    case StatusIconInput::Move:
        raise("statusicon:mouse:move");
        break;
    }
}

void WindowFormEvents::desktop_bar_moved() {
    raise("appbar:poschanged");
}

void WindowFormEvents::double_click() {
    // Both names are raised for the same double click.
    raise("mouse:doubleclick");
    raise("mouse:dblclick");
}

void WindowFormEvents::wheel(bool up) {
    raise(up ? "mouse:wheel:up" : "mouse:wheel:down");
}

void WindowFormEvents::key_down(int key, bool escape_held) {
    WindowRecord& record = m_engine.window_table.slots[m_index];
    if (!record.form) return;
    // The engine's keyboard state is updated for every key, even when Escape then closes the
    // window.
    m_engine.keyboard.key_down(key);
    if (escape_held && record.escape_closes) {
        close_window_by_user(m_engine, m_index);
        return;
    }
    // A different key while one is held still raises `keyboard:down` and becomes the new last key.
    if (record.key_held && key == record.last_key) return; // a held key repeats without events
    record.last_key = key;
    // Cleared so that a key giving no key_press reports character 0.
    record.last_character = 0;
    raise("keyboard:down");
    record.key_held = true;
}

void WindowFormEvents::key_press(char character) {
    WindowRecord& record = m_engine.window_table.slots[m_index];
    record.last_character = character;
    raise("keyboard:press");
}

void WindowFormEvents::key_up(int key) {
    m_engine.keyboard.key_up(key);
    WindowRecord& record = m_engine.window_table.slots[m_index];
    // Any key's release clears the held flag, whichever key was held.
    record.key_held = false;
    record.last_character = 0;
    raise("keyboard:up");
}

void WindowFormEvents::mouse_enter() {
    WindowRecord& record = m_engine.window_table.slots[m_index];
    // The mouse_over flag keeps a repeated enter from raising a second `mouse:enter` (and a
    // repeated leave below from raising a second `mouse:exit`).
    if (record.mouse_over) return;
    record.mouse_over = true;
    raise("mouse:enter");
}

void WindowFormEvents::mouse_leave() {
    WindowRecord& record = m_engine.window_table.slots[m_index];
    if (!record.mouse_over) return;
    record.mouse_over = false;
    raise("mouse:exit");
}

void WindowFormEvents::close_requested() {
    // A close request from the window manager (Alt+F4, the session's end) ends the run through the main
    // window only; other windows close by script, Escape or right click.
    if (m_index == 0 && m_engine.window_table.exists(0)) shutdown(m_engine);
}

void WindowFormEvents::moved() {
    // This returns quietly once the slot no longer holds a window. Otherwise a window-scoped event
    // and a global `winmove` are both raised.
    if (!m_engine.window_table.exists(m_index)) return;
    raise("window:move");
    raise_event(m_engine, "winmove", RunMode::Queued, m_index, Scope::Global);
}

void WindowFormEvents::resized() {
    raise("resize");
}

void WindowFormEvents::activated(bool active) {
    WindowRecord& record = m_engine.window_table.slots[m_index];
    // While focus_skip is above 0, each activation change skips the focus event once and counts
    // the skip down. Example: with 1, the next change raises only `window:activate` or
    // `window:deactivate`, and the one after that raises both.
    if (record.focus_skip == 0)
        raise(active ? "window:gotfocus" : "window:lostfocus");
    else
        --record.focus_skip;
    raise(active ? "window:activate" : "window:deactivate");
}

void WindowFormEvents::window_timer() {
    raise("window:timer");
}

} // namespace rova
