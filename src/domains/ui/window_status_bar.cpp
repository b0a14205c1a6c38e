// `window.<w>.statusicon` and `appbar`: the window's icon in the status area and its registration as a
// desktop bar docked on an edge of the screen. Neither outlives its window (unload_window removes
// both).
#include <algorithm>

#include "base/utf8.h"
#include "domains/ui/window_words.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova::window_words {

namespace {

// The status area shows this many bytes of a tip; a cut never splits a UTF-8 sequence.
constexpr std::size_t kTipBytes = 63;

using platform::BarEdge;
using platform::Rect;

platform::Form& form_of(Engine& engine, int window) {
    return *engine.window_table.slots[window].form;
}

// "0" left, "1" top, "2" right, "3" bottom, anything else top.
BarEdge edge_of(std::string_view text) {
    switch (text.empty() ? '\0' : text.front()) {
    case '0':
        return BarEdge::Left;
    case '2':
        return BarEdge::Right;
    case '3':
        return BarEdge::Bottom;
    default:
        return BarEdge::Top;
    }
}

// A bar rectangle as edges, 64 bits wide so that script numbers never wrap.
struct BarBox {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

// Keeps the box inside the area the bar may take; a box turned inside out (a negative width or
// height) becomes empty there instead of reaching across the screen.
BarBox query_position(const Rect& area, BarBox box) {
    const std::int64_t left = area.left;
    const std::int64_t top = area.top;
    const std::int64_t right = left + std::max(area.width, 0);
    const std::int64_t bottom = top + std::max(area.height, 0);
    box.left = std::clamp(box.left, left, right);
    box.right = std::clamp(box.right, box.left, right);
    box.top = std::clamp(box.top, top, bottom);
    box.bottom = std::clamp(box.bottom, box.top, bottom);
    return box;
}

Rect rect_of(const BarBox& box) {
    return {static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right - box.left),
            static_cast<int>(box.bottom - box.top)};
}

// Reserves the box for a registered bar; an unregistered window only takes its place.
void set_position(Engine& engine, int window, BarEdge edge, const BarBox& box) {
    if (engine.window_table.slots[window].desktop_bar)
        form_of(engine, window).reserve_desktop_bar(std::make_pair(edge, rect_of(box)));
}

TextResult statusicon_show(Engine& engine, int window) {
    const std::string_view tip = engine.argument(1);
    std::size_t length = std::min(tip.size(), kTipBytes);
    while (length > 0 && length < tip.size() && utf8::is_continuation(tip[length]))
        --length;
    form_of(engine, window).show_status_icon(tip.substr(0, length), std::string(engine.argument(2)));
    engine.window_table.slots[window].status_icon = true;
    return std::nullopt;
}

TextResult statusicon_hide(Engine& engine, int window) {
    form_of(engine, window).hide_status_icon();
    engine.window_table.slots[window].status_icon = false;
    return std::nullopt;
}

TextResult appbar_enable(Engine& engine, int window) {
    WindowRecord& record = engine.window_table.slots[window];
    if (truth_arg(engine, 1)) {
        record.desktop_bar = true;
    } else if (record.desktop_bar) {
        record.form->reserve_desktop_bar(std::nullopt);
        record.desktop_bar = false;
    }
    return std::nullopt;
}

// The box's inner side moves so that the bar is as thick as the window, measured from its edge.
void keep_thickness(BarBox& box, BarEdge edge, const Rect& window) {
    switch (edge) {
    case BarEdge::Left:
        box.right = box.left + window.width;
        break;
    case BarEdge::Top:
        box.bottom = box.top + window.height;
        break;
    case BarEdge::Right:
        box.left = box.right - window.width;
        break;
    case BarEdge::Bottom:
        box.top = box.bottom - window.height;
        break;
    }
}

// `appbar.setpos(edge, left, top, width, height)`: the window itself stays where it is.
TextResult appbar_setpos(Engine& engine, int window) {
    platform::Form& form = form_of(engine, window);
    const Rect now = form.frame_rect();
    BarBox box;
    box.left = int_arg(engine, 2, now.left);
    box.top = int_arg(engine, 3, now.top);
    const std::int64_t width =
        engine.argument(4).empty() ? now.left + now.width - box.left : int_arg(engine, 4, 0);
    const std::int64_t height =
        engine.argument(5).empty() ? now.top + now.height - box.top : int_arg(engine, 5, 0);
    box.right = box.left + width;
    box.bottom = box.top + height;
    const BarEdge edge = edge_of(engine.argument(1));
    set_position(engine, window, edge, query_position(form.desktop_bar_area(), box));
    return std::nullopt;
}

// `appbar.refreshpos(edge)`: the bar spans its whole edge with the window's thickness, and the window
// moves into it.
TextResult appbar_refreshpos(Engine& engine, int window) {
    platform::Form& form = form_of(engine, window);
    const platform::Platform* system = engine.app.platform;
    const Rect screen{0, 0, system ? system->screen_width() : 0, system ? system->screen_height() : 0};
    const Rect now = form.frame_rect();
    const BarEdge edge = edge_of(engine.argument(1));
    const std::int64_t screen_right = std::int64_t{screen.left} + screen.width;
    const std::int64_t screen_bottom = std::int64_t{screen.top} + screen.height;
    BarBox box{screen.left, screen.top, screen_right, screen_bottom};
    keep_thickness(box, edge, now);
    box = query_position(form.desktop_bar_area(), box);
    // The query may have moved the inner side: the thickness is kept from the edge outwards anew.
    keep_thickness(box, edge, now);
    set_position(engine, window, edge, box);
    const Rect placed = rect_of(box);
    form.set_frame_rect(placed);
    form.repaint_now();
    WindowRecord& record = engine.window_table.slots[window];
    record.stored_x = static_cast<float>(placed.left) * 100.0f;
    record.stored_y = static_cast<float>(placed.top) * 100.0f;
    return std::nullopt;
}

} // namespace

TextResult statusicon(Engine& engine, int window) {
    const std::string_view word = engine.keyword(4);
    if (word == "show") return statusicon_show(engine, window);
    if (word == "hide") return statusicon_hide(engine, window);
    return unknown_command(engine);
}

TextResult appbar(Engine& engine, int window) {
    const std::string_view word = engine.keyword(4);
    if (word == "enable") return appbar_enable(engine, window);
    if (word == "setpos") return appbar_setpos(engine, window);
    if (word == "refreshpos") return appbar_refreshpos(engine, window);
    return unknown_command(engine);
}

} // namespace rova::window_words
