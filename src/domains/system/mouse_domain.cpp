// The `mouse` domain: the pointer's place, shape and visibility, synthesised clicks, and whether the
// pointer is over the engine's own windows.
#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "platform/external_windows.h"
#include "platform/screen_access.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "state/window_table.h"

namespace rova {

namespace {

using platform::PointerShape;

TextResult mouse_x(Engine&);
TextResult mouse_y(Engine&);
TextResult mouse_cursor(Engine&);
TextResult mouse_visible(Engine&);
TextResult mouse_pos(Engine&);
TextResult mouse_button(Engine&);
TextResult mouse_fingerdriven(Engine&);
TextResult mouse_load(Engine&);
TextResult mouse_isovervop(Engine&);
TextResult mouse_rightclickmode(Engine&);

// `mouse.<word>`; any other word names a script window (its x, y, cursor and isoverwindow).
constexpr EngineWord kWords[] = {
    {"x", mouse_x},
    {"y", mouse_y},
    {"cursor", mouse_cursor},
    {"visible", mouse_visible},
    {"pos", mouse_pos},
    {"button", mouse_button},
    {"fingerdriven", mouse_fingerdriven},
    {"load", mouse_load},
    {"isovervop", mouse_isovervop},
    {"isovervux", mouse_isovervop},
    {"rightclickmode", mouse_rightclickmode},
};

struct ShapeName {
    std::string_view name;
    PointerShape shape;
};

constexpr ShapeName kShapes[] = {
    {"normal", PointerShape::Arrow},
    {"hotspot", PointerShape::Hand},
    {"hourglass", PointerShape::Busy},
    {"help", PointerShape::Help},
    {"none", PointerShape::Hidden},
    {"nodrop", PointerShape::Forbidden},
    {"sizewe", PointerShape::SizeHorizontal},
    {"sizens", PointerShape::SizeVertical},
    {"sizenwse", PointerShape::SizeDiagonalDown},
    {"sizenesw", PointerShape::SizeDiagonalUp},
    {"edit", PointerShape::TextBeam},
    {"userdefined", PointerShape::Loaded},
};

// A name outside the table gives the arrow.
PointerShape shape_named(std::string_view name) {
    for (const ShapeName& entry : kShapes)
        if (entry.name == name) return entry.shape;
    return PointerShape::Arrow;
}

platform::ScreenAccess* screen_of(Engine& engine) {
    return engine.app.platform ? engine.app.platform->screen() : nullptr;
}

platform::ScreenPoint pointer_of(Engine& engine) {
    platform::ScreenAccess* screen = screen_of(engine);
    return screen ? screen->pointer().value_or(platform::ScreenPoint{}) : platform::ScreenPoint{};
}

TextResult mouse_x(Engine& engine) {
    return number_text(pointer_of(engine).x);
}

TextResult mouse_y(Engine& engine) {
    return number_text(pointer_of(engine).y);
}

TextResult mouse_cursor(Engine& engine) {
    if (platform::ScreenAccess* screen = screen_of(engine))
        screen->set_global_shape(shape_named(engine.argument(1)));
    return std::nullopt;
}

TextResult mouse_visible(Engine& engine) {
    engine.mouse.show_count += truth_arg(engine, 1) ? 1 : -1;
    if (platform::ScreenAccess* screen = screen_of(engine))
        screen->set_pointer_hidden(engine.mouse.show_count < 0);
    return std::nullopt;
}

TextResult mouse_pos(Engine& engine) {
    if (platform::ScreenAccess* screen = screen_of(engine))
        screen->move_pointer(int_arg(engine, 1, 0), int_arg(engine, 2, 0));
    return std::nullopt;
}

TextResult mouse_button(Engine& engine) {
    const std::string_view side = engine.keyword(3);
    const std::string_view action = engine.keyword(4);
    if ((side != "left" && side != "right") || (action != "click" && action != "down" && action != "up"))
        return unknown_command(engine);
    const platform::MouseButton button =
        side == "left" ? platform::MouseButton::Left : platform::MouseButton::Right;
    platform::ScreenAccess* screen = screen_of(engine);
    if (!screen) return std::nullopt;
    if (action != "up") screen->press_button(button, true);
    if (action != "down") screen->press_button(button, false);
    return std::nullopt;
}

TextResult mouse_fingerdriven(Engine& engine) {
    engine.mouse.finger_driven = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult mouse_load(Engine& engine) {
    platform::ScreenAccess* screen = screen_of(engine);
    if (!screen) return std::nullopt;
    screen->set_global_shape(PointerShape::Arrow);
    const bool loaded = screen->load_pointer(std::string(engine.argument(1)));
    const std::string_view activate = engine.argument(2);
    if (loaded && (activate.empty() || activate[0] != '0')) screen->set_global_shape(PointerShape::Loaded);
    return std::nullopt;
}

// Any window of this engine, a child window included, is under the pointer.
TextResult mouse_isovervop(Engine& engine) {
    platform::Platform* platform = engine.app.platform;
    if (!platform) return truth(false);
    const platform::ScreenPoint at = pointer_of(engine);
    platform::ExternalWindows* windows = platform->external_windows();
    if (!windows) return truth(platform->top_level_at(at.x, at.y) != 0);
    const std::uint64_t under = windows->window_at(at.x, at.y);
    for (const WindowRecord& record : engine.window_table.slots) {
        if (record.form && under != 0 && record.form->native_handle() == under) return truth(true);
    }
    return truth(false);
}

TextResult mouse_rightclickmode(Engine& engine) {
    engine.mouse.right_click_mode = int_arg(engine, 1, 0);
    return std::nullopt;
}

TextResult window_word(Engine& engine, int window) {
    const WindowRecord& record = engine.window_table.slots[static_cast<std::size_t>(window)];
    const std::string_view word = engine.keyword(3);
    if (word == "isoverwindow") return truth(record.mouse_over);
    if (word != "x" && word != "y" && word != "cursor") return unknown_command(engine);
    if (!record.form) return std::nullopt; // the window's form is gone: silently nothing
    if (word == "cursor") {
        if (platform::ScreenAccess* screen = screen_of(engine))
            screen->set_form_shape(*record.form, shape_named(engine.argument(1)));
        return std::nullopt;
    }
    const platform::ScreenPoint at = pointer_of(engine);
    return number_text(word == "x" ? at.x - record.form->left() : at.y - record.form->top());
}

} // namespace

TextResult mouse_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    const int window = resolve_window_name(engine.window_table, word);
    if (window < 0) {
        report_script_error(engine, msg::kWindowIndexInvalid);
        return std::nullopt;
    }
    return window_word(engine, window);
}

} // namespace rova
