// The `screen` domain: monitors, the screen and its work area, single pixels, display modes and copies
// of screen areas into images.
#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "platform/screen_access.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/image_references.h"
#include "state/window_table.h"

namespace rova {

namespace {

// These handlers are declared ahead of their definitions because kWords below refers to them.
TextResult screen_monitor(Engine&);
TextResult screen_resolution(Engine&);
TextResult screen_width(Engine&);
TextResult screen_height(Engine&);
TextResult screen_desktop(Engine&);
TextResult screen_getpixel(Engine&);
TextResult screen_copyto(Engine&);

// Keyword field 2 of a `screen` statement chooses the handler. screen_domain scans this table from
// the start and takes the first match, and screen_words lists the words in the same order.
constexpr EngineWord kWords[] = {
    {"monitor", screen_monitor}, {"resolution", screen_resolution}, {"width", screen_width},
    {"height", screen_height},   {"desktop", screen_desktop},       {"getpixel", screen_getpixel},
    {"copyto", screen_copyto},
};

// Gives nullptr when the application has no platform object. Each handler below answers without a
// screen: sizes and sides read 0, a pixel reads -1, setting a mode gives false, and restore and
// copyto do nothing.
platform::ScreenAccess* screen_of(Engine& engine) {
    return engine.app.platform ? engine.app.platform->screen() : nullptr;
}

// The four sides of a rectangle by keyword: left, top, width, height.
TextResult side_of(Engine& engine, const platform::Rect& area, std::string_view side) {
    // The side words are compared exactly, so "Left" or an empty word falls through to
    // unknown_command.
    if (side == "left") return number_text(area.left);
    if (side == "top") return number_text(area.top);
    if (side == "width") return number_text(area.width);
    if (side == "height") return number_text(area.height);
    return unknown_command(engine);
}

// Keyword field 3 is either "count" or one of the side words. Argument 1 is the monitor index and
// defaults to 0. monitor_rect is asked for that index even when the word turns out to be unknown,
// and the unknown word is then reported by side_of.
TextResult screen_monitor(Engine& engine) {
    platform::ScreenAccess* screen = screen_of(engine);
    const std::string_view word = engine.keyword(3);
    if (word == "count") return number_text(screen ? screen->monitor_count() : 0);
    // A monitor that does not exist has no sides: every side reads 0.
    std::optional<platform::Rect> area;
    if (screen) area = screen->monitor_rect(int_arg(engine, 1, 0));
    return side_of(engine, area.value_or(platform::Rect{}), word);
}

// "set" takes width, height and depth from arguments 1 to 3, defaulting to 640, 480 and 24. It
// gives false when there is no screen or set_display_mode refuses the mode. "restore" never
// produces a value.
TextResult screen_resolution(Engine& engine) {
    platform::ScreenAccess* screen = screen_of(engine);
    const std::string_view word = engine.keyword(3);
    if (word == "set") {
        const platform::DisplayMode mode{int_arg(engine, 1, 640), int_arg(engine, 2, 480),
                                         int_arg(engine, 3, 24)};
        return truth(screen && screen->set_display_mode(mode));
    }
    if (word == "restore") {
        if (screen) screen->restore_display_mode();
        return std::nullopt;
    }
    return unknown_command(engine);
}

// The width of the primary screen's rectangle, not of the work area.
TextResult screen_width(Engine& engine) {
    platform::ScreenAccess* screen = screen_of(engine);
    return number_text(screen ? screen->primary_rect().width : 0);
}

TextResult screen_height(Engine& engine) {
    platform::ScreenAccess* screen = screen_of(engine);
    return number_text(screen ? screen->primary_rect().height : 0);
}

// The work area is read through the same side words as a monitor, so for example `desktop.width`
// gives the work area's width.
TextResult screen_desktop(Engine& engine) {
    platform::ScreenAccess* screen = screen_of(engine);
    return side_of(engine, screen ? screen->work_area() : platform::Rect{}, engine.keyword(3));
}

TextResult screen_getpixel(Engine& engine) {
    platform::ScreenAccess* screen = screen_of(engine);
    // Both coordinates default to 0. The -1 for a missing screen cannot be told apart from a pixel
    // value of -1 if pixel ever returns one.
    return number_text(screen ? screen->pixel(int_arg(engine, 1, 0), int_arg(engine, 2, 0)) : -1);
}

// Side effects: a window whose canvas received the copy is repainted.
TextResult screen_copyto(Engine& engine) {
    // Keyword field 3 names the target image. It is resolved before the screen is checked, so a
    // bad reference is reported as an error even on a machine with no screen.
    const std::string_view reference = engine.keyword(3);
    Surface* image = resolve_image_reference(engine, reference);
    if (!image) {
        report_script_error(engine, msg::kInvalidImage);
        return std::nullopt;
    }
    platform::ScreenAccess* screen = screen_of(engine);
    // Without a screen the default size is 0×0. The function still returns at the check below
    // without an error.
    const platform::Rect whole = screen ? screen->primary_rect() : platform::Rect{};
    const int x = int_arg(engine, 1, 0), y = int_arg(engine, 2, 0);
    // Arguments 1 and 2 give the source corner on the screen and arguments 3 and 4 give the size,
    // defaulting to the whole primary screen. Arguments 5 and 6 give where the copy lands inside
    // the image.
    const int width = int_arg(engine, 3, whole.width), height = int_arg(engine, 4, whole.height);
    const int dx = int_arg(engine, 5, 0), dy = int_arg(engine, 6, 0);
    // A zero or negative size leaves the image untouched, so the image is neither grown nor
    // reported as an error.
    if (width <= 0 || height <= 0 || !screen) return std::nullopt;
    // Enlarged to the area when the size limit allows; otherwise the copy is cut off at its edges.
    image->grow_to(width, height);
    // The copy is written straight into the image's pixel rows, starting at (dx, dy).
    screen->copy_area(x, y, width, height, image->rows(), dx, dy);
    // A reference whose first character is 'm' is taken as window 0. Any other reference is looked
    // up by window name, and a negative answer means no window repaints.
    const int window =
        !reference.empty() && reference[0] == 'm' ? 0 : resolve_window_name(engine.window_table, reference);
    if (window >= 0) repaint_from_canvas(engine, window);
    return std::nullopt;
}

} // namespace

// A word that is not in kWords, including an empty field 2, gives unknown_command.
TextResult screen_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return unknown_command(engine);
}

// The words are returned in table order.
std::vector<std::string_view> screen_words() {
    std::vector<std::string_view> words;
    for (const EngineWord& entry : kWords)
        words.push_back(entry.keyword);
    return words;
}

} // namespace rova
