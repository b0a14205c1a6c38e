// The `window` domain's geometry words: state, edges and sizes, borders, client area, monitor, the
// position commands with the window position store, and the parent control.
#include "domains/ui/window_words.h"
#include "domains/ui/windows.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/registry_keys.h"

namespace rova::window_words {

namespace {

platform::Form& form_of(Engine& engine, int window) {
    return *engine.window_table.slots[window].form;
}

// A word reads when its first argument is empty and writes otherwise, so `left()` answers the edge
// and `left(40)` sets it.
bool getter(const Engine& engine) {
    return engine.argument(1).empty();
}

bool state_is_normal(Engine& engine, int window) {
    return form_of(engine, window).window_state() == platform::WindowState::Normal;
}

// Gives the window this outer size: the frame keeps its thickness, the client area takes the rest.
void set_outer_size(platform::Form& form, int width, int height) {
    // Only the width and height change; the left and top edges are taken from the current frame
    // rectangle.
    const platform::Rect now = form.frame_rect();
    form.set_frame_rect({now.left, now.top, width, height});
}

// The outer rectangle at once, and the stored position with it. A maximized or minimized window
// keeps the place the window system gave it; the stored position applies once it is normal again.
void place_now(Engine& engine, int window, int left, int top, int width, int height) {
    WindowRecord& record = engine.window_table.slots[window];
    // The rectangle moves only while the window is normal, but the stored position is written in
    // every state.
    if (state_is_normal(engine, window)) record.form->set_frame_rect({left, top, width, height});
    // The stored position is kept scaled by 100, so a left of 12 is stored as 1200.0f; every
    // setter in this file writes it on this scale.
    record.stored_x = static_cast<float>(left) * 100.0f;
    record.stored_y = static_cast<float>(top) * 100.0f;
}

} // namespace

TextResult state(Engine& engine, int window) {
    // A setting of 1 means minimized and 2 means maximized; any other number, including the
    // fallback 0, gives the normal state.
    if (getter(engine)) return number_text(static_cast<int>(form_of(engine, window).window_state()));
    const std::int32_t wanted = int_arg(engine, 1, 0);
    form_of(engine, window)
        .set_window_state(wanted == 1   ? platform::WindowState::Minimized
                          : wanted == 2 ? platform::WindowState::Maximized
                                        : platform::WindowState::Normal);
    return std::nullopt;
}

// The setters write the stored position; the idle pass moves the window while its sync flag is on.
TextResult left(Engine& engine, int window) {
    // The getter reads the real frame while the setter writes only the stored position, so a read
    // made right after a write can still answer the old edge.
    if (getter(engine)) return number_text(form_of(engine, window).frame_rect().left);
    engine.window_table.slots[window].stored_x = static_cast<float>(int_arg(engine, 1, 0)) * 100.0f;
    return std::nullopt;
}

TextResult top(Engine& engine, int window) {
    if (getter(engine)) return number_text(form_of(engine, window).frame_rect().top);
    engine.window_table.slots[window].stored_y = static_cast<float>(int_arg(engine, 1, 0)) * 100.0f;
    return std::nullopt;
}

TextResult width(Engine& engine, int window) {
    platform::Form& form = form_of(engine, window);
    if (getter(engine)) return number_text(form.frame_rect().width);
    // Unlike the client-size words, this resize runs in every window state. When a number cannot
    // be read from the argument, 50 is used.
    set_outer_size(form, int_arg(engine, 1, 50), form.frame_rect().height);
    return std::nullopt;
}

TextResult height(Engine& engine, int window) {
    platform::Form& form = form_of(engine, window);
    if (getter(engine)) return number_text(form.frame_rect().height);
    set_outer_size(form, form.frame_rect().width, int_arg(engine, 1, 50));
    return std::nullopt;
}

// `border.left` / `.top` / `.right` / `.bottom`: the frame's thickness on each side.
TextResult border(Engine& engine, int window) {
    const platform::Rect frame = form_of(engine, window).frame_rect();
    const platform::Rect client = form_of(engine, window).client_rect();
    // The border sizes come from the gap between the frame and client rectangles. For example,
    // frame left 100 and client left 108 give a left edge of 8; with frame width 816 and client
    // width 800, the right edge is 816 - 800 - 8 = 8.
    const int left_edge = client.left - frame.left;
    const int top_edge = client.top - frame.top;
    const std::string_view side = engine.keyword(4);
    if (side == "left") return number_text(left_edge);
    if (side == "top") return number_text(top_edge);
    if (side == "right") return number_text(frame.width - client.width - left_edge);
    if (side == "bottom") return number_text(frame.height - client.height - top_edge);
    return unknown_command(engine);
}

TextResult clientwidth(Engine& engine, int window) {
    platform::Form& form = form_of(engine, window);
    if (getter(engine)) return number_text(form.client_rect().width);
    // While the window is minimized or maximized, the setter does nothing and reports nothing.
    if (state_is_normal(engine, window)) form.resize_to(int_arg(engine, 1, 50), form.client_rect().height);
    return std::nullopt;
}

TextResult clientheight(Engine& engine, int window) {
    platform::Form& form = form_of(engine, window);
    if (getter(engine)) return number_text(form.client_rect().height);
    if (state_is_normal(engine, window)) form.resize_to(form.client_rect().width, int_arg(engine, 1, 50));
    return std::nullopt;
}

TextResult clientarea(Engine& engine, int window) {
    // This word has no getter form: it always sets the size, and each missing side falls back to
    // 50.
    if (state_is_normal(engine, window))
        form_of(engine, window).resize_to(int_arg(engine, 1, 50), int_arg(engine, 2, 50));
    return std::nullopt;
}

TextResult monitor(Engine& engine, int window) {
    const platform::MonitorInfo info = form_of(engine, window).monitor();
    const std::string_view word = engine.keyword(4);
    if (word == "left") return number_text(info.area.left);
    if (word == "top") return number_text(info.area.top);
    if (word == "width") return number_text(info.area.width);
    if (word == "height") return number_text(info.area.height);
    if (word == "index") return number_text(info.index);
    return unknown_command(engine);
}

// `pos`, `pos.now`, `pos.rel`, `pos.save`, `pos.load`; all start from the current rectangle.
TextResult pos(Engine& engine, int window) {
    WindowRecord& record = engine.window_table.slots[window];
    const platform::Rect now = record.form->frame_rect();
    const std::string_view word = engine.keyword(4);
    // Any argument that is left out keeps the matching value of the current rectangle.
    if (word.empty() || word == "now") {
        const std::int32_t left = int_arg(engine, 1, now.left);
        const std::int32_t top = int_arg(engine, 2, now.top);
        const std::int32_t width = int_arg(engine, 3, now.width);
        const std::int32_t height = int_arg(engine, 4, now.height);
        // The `now` form also updates the grab values, keeping the old ones when those arguments
        // are absent, and then places the window at once.
        if (word == "now") {
            record.grab_x = int_arg(engine, 5, record.grab_x);
            record.grab_y = int_arg(engine, 6, record.grab_y);
            place_now(engine, window, left, top, width, height);
            return std::nullopt;
        }
        // Plain `pos` moves the window at once only when the size changes. For example, `pos(10,
        // 20)` at the same size only stores 1000 and 2000.
        if (width != now.width || height != now.height) {
            place_now(engine, window, left, top, width, height);
            return std::nullopt;
        }
        record.stored_x = static_cast<float>(left) * 100.0f;
        record.stored_y = static_cast<float>(top) * 100.0f;
        return std::nullopt;
    }
    if (word == "rel") {
        // The offsets start from the current frame, not from the stored position, so two `rel(5,
        // 0)` calls made before the window moves both start from the same left edge and do not add
        // up.
        record.stored_x = static_cast<float>(now.left + int_arg(engine, 1, 0)) * 100.0f;
        record.stored_y = static_cast<float>(now.top + int_arg(engine, 2, 0)) * 100.0f;
        return std::nullopt;
    }
    const bool save = word == "save";
    if (!save && word != "load") return unknown_command(engine);
    const std::string place_name =
        engine.argument(1).empty() ? number_text(window) : std::string(engine.argument(1));
    SettingsStore& store = *engine.system.settings;
    if (save) {
        // A window with a zero width or height is not saved. The save form answers nothing either
        // way.
        if (now.width != 0 && now.height != 0)
            save_window_place(store, engine.package, place_name, {now.left, now.top, now.width, now.height});
        return std::nullopt;
    }
    const std::optional<WindowPlace> place = load_window_place(store, engine.package, place_name);
    // Load answers false when nothing is stored under the name. Otherwise it places the window
    // through place_now, so a maximized or minimized window only takes the stored position.
    if (!place) return truth(false);
    place_now(engine, window, place->left, place->top, place->width, place->height);
    return truth(true);
}

// `parent.left` / `.top` / `.width` / `.height`, and `parent(target)`.
TextResult parent(Engine& engine, int window) {
    WindowRecord& record = engine.window_table.slots[window];
    const std::string_view word = engine.keyword(4);
    if (!word.empty()) {
        // With no existing parent, each of these reads answers nothing.
        if (!engine.window_table.exists(record.parent)) return std::nullopt;
        const platform::Rect area = engine.window_table.slots[record.parent].form->frame_rect();
        if (word == "left") return number_text(area.left);
        if (word == "top") return number_text(area.top);
        if (word == "width") return number_text(area.width);
        if (word == "height") return number_text(area.height);
        return unknown_command(engine);
    }
    const int target = resolve_window_name(engine, engine.argument(1));
    // Making a window its own parent is ignored.
    if (target == window) return std::nullopt;
    if (target < 0) {
        // A name that resolves to a negative index detaches the window, and -1 marks the record as
        // having no parent.
        record.form->set_parent_form(nullptr);
        record.parent = -1;
        return std::nullopt;
    }
    // deliberate: a window never goes inside one of its own child windows; that would make a loop of
    // parents that no unload could take apart.
    if (is_window_within(engine, target, window)) return std::nullopt;
    // The form's parent and the record's parent index are set together, so that the parent reads
    // above can find the parent's rectangle.
    record.form->set_parent_form(engine.window_table.slots[target].form.get());
    record.parent = target;
    return std::nullopt;
}

} // namespace rova::window_words
