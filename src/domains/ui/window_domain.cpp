// The `window` domain: counting, creating and finding script windows, and every per-window word that
// is not about geometry or stacking (those live in window_placement.cpp and window_stacking.cpp).
#include <filesystem>

#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "domains/ui/window_words.h"
#include "domains/ui/windows.h"
#include "platform/platform.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

using window_words::Word;

// Handlers of the `window.<word>` forms, declared ahead so kWords can list them.
TextResult window_count(Engine&);
TextResult window_create(Engine&);
TextResult window_eventauthor(Engine&);
TextResult window_cancelclose(Engine&);
TextResult window_group(Engine&);
TextResult window_exists(Engine&);
TextResult window_frompoint(Engine&);

// Per-window handlers; window_domain passes them the index it resolved from keyword 2.
TextResult title(Engine&, int);
TextResult icon(Engine&, int);
TextResult tooltip(Engine&, int);
TextResult handle(Engine&, int);
TextResult borderstyle(Engine&, int);
TextResult bordericon(Engine&, int);
TextResult repaint(Engine&, int);
TextResult timer(Engine&, int);
TextResult create_child(Engine&, int);
TextResult getparentid(Engine&, int);
TextResult group(Engine&, int);
TextResult enabled(Engine&, int);
TextResult setfocus(Engine&, int);
TextResult visible(Engine&, int);
TextResult cangoout(Engine&, int);
TextResult autoclose(Engine&, int);
TextResult movable(Engine&, int);
TextResult close(Engine&, int);

// `window.<word>`: keyword field 2.
constexpr EngineWord kWords[] = {
    {"count", window_count},
    {"create", window_create},
    {"eventauthor", window_eventauthor},
    {"cancelclose", window_cancelclose},
    {"group", window_group},
    {"exists", window_exists},
    {"frompoint", window_frompoint},
};

// `window.<w>.<word>`: keyword field 3.
constexpr Word kWindowWords[] = {
    {"title", title},
    {"icon", icon},
    {"tooltip", tooltip},
    {"monitor", window_words::monitor},
    {"handle", handle},
    {"borderstyle", borderstyle},
    {"bordericon", bordericon},
    {"state", window_words::state},
    {"left", window_words::left},
    {"top", window_words::top},
    {"width", window_words::width},
    {"height", window_words::height},
    {"border", window_words::border},
    {"clientwidth", window_words::clientwidth},
    {"clientheight", window_words::clientheight},
    {"clientarea", window_words::clientarea},
    {"repaint", repaint},
    {"timer", timer},
    {"pos", window_words::pos},
    {"create", create_child},
    {"getparentid", getparentid},
    {"parent", window_words::parent},
    {"zorder", window_words::zorder},
    {"formstyle", window_words::formstyle},
    {"stayontop", window_words::stayontop},
    {"zinsertafter", window_words::zinsertafter},
    {"setforegroundwindow", window_words::setforegroundwindow},
    {"bringtofront", window_words::bringtofront},
    {"sendtoback", window_words::sendtoback},
    {"group", group},
    {"enabled", enabled},
    {"setfocus", setfocus},
    {"visible", visible},
    {"cangoout", cangoout},
    {"autoclose", autoclose},
    {"movable", movable},
    {"close", close},
    {"shape", window_words::shape},
    {"image", window_words::image},
    {"transparency", window_words::transparency},
    {"statusicon", window_words::statusicon},
    {"appbar", window_words::appbar},
};

// Dereferences the slot's form unchecked, so the slot must hold a form. Every caller is a
// per-window handler whose index came from resolve_window_name.
platform::Form& form_of(Engine& engine, int window) {
    return *engine.window_table.slots[window].form;
}

// Only a text whose first character is '0' counts. Example: "0" and "0x" are zero flags, while ""
// and "10" are not.
bool is_zero_flag(std::string_view text) {
    return !text.empty() && text.front() == '0';
}

// Scans every slot, not only those below high_water, and counts the slots whose form is set.
TextResult window_count(Engine& engine) {
    int count = 0;
    for (const WindowRecord& record : engine.window_table.slots)
        count += record.form ? 1 : 0;
    return number_text(count);
}

TextResult window_create(Engine& engine) {
    return create_window(engine, false);
}

TextResult window_eventauthor(Engine& engine) {
    // Outside any event handler the word gives no value. Inside one, it gives the window of the
    // event being handled.
    if (engine.events.handler_nesting == 0) return std::nullopt;
    return number_text(engine.events.event_window);
}

TextResult window_cancelclose(Engine& engine) {
    // Stores argument 1's truth in the app-wide flag and returns nothing.
    engine.app.cancel_close = truth_arg(engine, 1);
    return std::nullopt;
}

// `window.group.getlist(name)` and `window.group.count(name)`: slots below the high-water mark whose
// group equals the name; an empty name also counts empty slots, which have no group.
TextResult window_group(Engine& engine) {
    // The word after `window.group`.
    const std::string_view word = engine.keyword(3);
    const bool list = word == "getlist";
    if (!list && word != "count") return unknown_command(engine);
    const std::string_view name = engine.argument(1);
    std::string text;
    int count = 0;
    // Bounded by both high_water and kWindowSlots, so a high_water above the table cannot index
    // past names.
    for (int i = 0; i < engine.window_table.high_water && i < kWindowSlots; ++i) {
        if (engine.windows.names[i] != name) continue;
        if (list) {
            // Example: windows 2 and 5 in group "a" give "2^^5" for getlist and "2" for count. No
            // match gives an empty text for getlist.
            if (count > 0) text += "^^";
            text += number_text(i);
        }
        ++count;
    }
    return list ? TextResult(std::move(text)) : TextResult(number_text(count));
}

TextResult window_exists(Engine& engine) {
    // True when the name resolves to a non-negative slot index.
    return truth(resolve_window_name(engine, engine.argument(1)) >= 0);
}

TextResult window_frompoint(Engine& engine) {
    // Without a platform, or when no top-level window is at the point (handle 0), there is no
    // result.
    if (!engine.app.platform) return std::nullopt;
    const std::uint64_t found =
        engine.app.platform->top_level_at(int_arg(engine, 1, 0), int_arg(engine, 2, 0));
    if (found == 0) return std::nullopt;
    // The first slot whose form has that native handle gives the answer. A window outside the
    // table gives no result.
    for (int i = 0; i < kWindowSlots; ++i) {
        WindowRecord& record = engine.window_table.slots[i];
        if (record.form && record.form->native_handle() == found) return number_text(i);
    }
    return std::nullopt;
}

TextResult title(Engine& engine, int window) {
    form_of(engine, window).set_title(engine.argument(1));
    return std::nullopt;
}

TextResult icon(Engine& engine, int window) {
    // Copied into a std::string for the filesystem call. The error_code overload turns a
    // filesystem failure into "not a file" instead of throwing.
    const std::string file(engine.argument(1));
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
        report_script_error(engine, msg::kCannotBeFound);
        return std::nullopt;
    }
    form_of(engine, window).set_icon(file);
    return std::nullopt;
}

TextResult tooltip(Engine& engine, int window) {
    form_of(engine, window).set_tooltip(engine.argument(1));
    return std::nullopt;
}

TextResult handle(Engine& engine, int window) {
    // The form's native handle as decimal text.
    return std::to_string(form_of(engine, window).native_handle());
}

TextResult borderstyle(Engine& engine, int window) {
    const std::string_view style = engine.argument(1);
    // The first character picks the style: '0' Dialog, '2' Single, '3' Sizeable, '4' SizeableTool,
    // '5' Tool. '1', an empty text or anything else gives None. Example: "3" with argument 2 true
    // sets Sizeable with position sync on, while "1" sets None with sync on.
    platform::BorderStyle chosen = platform::BorderStyle::None;
    switch (style.empty() ? '\0' : style.front()) {
    case '0':
        chosen = platform::BorderStyle::Dialog;
        break;
    case '2':
        chosen = platform::BorderStyle::Single;
        break;
    case '3':
        chosen = platform::BorderStyle::Sizeable;
        break;
    case '4':
        chosen = platform::BorderStyle::SizeableTool;
        break;
    case '5':
        chosen = platform::BorderStyle::Tool;
        break;
    default:
        break;
    }
    form_of(engine, window).set_border_style(chosen);
    // Only a window without a border is placed by the engine, unless the script asks for it.
    engine.window_table.slots[window].position_sync =
        (!style.empty() && style.front() == '1') || truth_arg(engine, 2);
    return std::nullopt;
}

TextResult bordericon(Engine& engine, int window) {
    // Passes arguments 1 to 4 as four flags, in order.
    form_of(engine, window)
        .set_border_icons(truth_arg(engine, 1), truth_arg(engine, 2), truth_arg(engine, 3),
                          truth_arg(engine, 4));
    return std::nullopt;
}

TextResult repaint(Engine& engine, int window) {
    form_of(engine, window).repaint_now();
    return std::nullopt;
}

// A disabled timer or an interval of 0 or less hands 0 to the form. Example: enabled with delay
// 250 gives 250, and enabled with delay 0 gives 0.
void apply_timer(Engine& engine, int window) {
    const WindowRecord& record = engine.window_table.slots[window];
    record.form->set_window_timer(record.timer_enabled && record.timer_interval > 0 ? record.timer_interval
                                                                                    : 0);
}

// `timer.enabled(flag)` and `timer.delay(ms)`.
TextResult timer(Engine& engine, int window) {
    WindowRecord& record = engine.window_table.slots[window];
    // The word after `timer`.
    const std::string_view word = engine.keyword(4);
    // An empty argument turns either word into a getter, which returns before apply_timer.
    const bool getter = engine.argument(1).empty();
    if (word == "enabled") {
        if (getter) return truth(record.timer_enabled);
        record.timer_enabled = truth_arg(engine, 1);
    } else if (word == "delay") {
        if (getter) return number_text(record.timer_interval);
        // 1000 is the default given to int_arg.
        record.timer_interval = int_arg(engine, 1, 1000);
    } else {
        return unknown_command(engine);
    }
    // Each setter reapplies the timer at once from both fields, so a new delay takes effect on an
    // enabled timer immediately.
    apply_timer(engine, window);
    return std::nullopt;
}

TextResult create_child(Engine& engine, int) {
    // Same as `window.create` but with create_window's flag set to true; the resolved index is not
    // used.
    return create_window(engine, true);
}

TextResult getparentid(Engine& engine, int window) {
    const int parent = engine.window_table.slots[window].parent;
    // A negative parent means none, so no result is given.
    if (parent < 0) return std::nullopt;
    return number_text(parent);
}

// `group.get()` and `group.set(name)`.
TextResult group(Engine& engine, int window) {
    const std::string_view word = engine.keyword(4);
    // A reference, so `set` writes straight into the table that window_group reads.
    std::string& name = engine.windows.names[window];
    // An empty name gives no result rather than an empty text.
    if (word == "get") return name.empty() ? TextResult() : TextResult(name);
    if (word == "set") {
        name.assign(engine.argument(1));
        return std::nullopt;
    }
    return unknown_command(engine);
}

TextResult enabled(Engine& engine, int window) {
    // An empty argument reads the state; any other argument sets it from its truth.
    if (engine.argument(1).empty()) return truth(form_of(engine, window).is_enabled());
    form_of(engine, window).set_enabled(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult setfocus(Engine& engine, int window) {
    // Activates the window before giving it keyboard focus.
    form_of(engine, window).activate();
    form_of(engine, window).take_focus();
    return std::nullopt;
}

TextResult visible(Engine& engine, int window) {
    if (engine.argument(1).empty()) return truth(form_of(engine, window).is_visible());
    // Unlike enabled, this tests the first character rather than truth_arg: "0" hides, while any
    // other non-empty text, such as "no", shows.
    if (is_zero_flag(engine.argument(1)))
        form_of(engine, window).hide();
    else
        form_of(engine, window).show();
    return std::nullopt;
}

TextResult cangoout(Engine& engine, int window) {
    // Read when a drag or a motion step limits the window's position.
    engine.window_table.slots[window].can_go_out = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult autoclose(Engine& engine, int window) {
    WindowRecord& record = engine.window_table.slots[window];
    // Argument 1 lets Escape close the window and argument 2 lets a right click close it;
    // WindowFormEvents reads both.
    record.escape_closes = truth_arg(engine, 1);
    record.right_click_closes = truth_arg(engine, 2);
    return std::nullopt;
}

TextResult movable(Engine& engine, int window) {
    // The raw argument text goes to apply_movable_rule.
    apply_movable_rule(engine.window_table.slots[window], engine.argument(1));
    return std::nullopt;
}

TextResult close(Engine& engine, int window) {
    // Window 0 cannot be closed this way and raises a script error.
    if (window == 0) {
        report_script_error(engine, msg::kWindowIndexInvalid);
        return std::nullopt;
    }
    // A window whose unload is already under way (its own `unload` handler closing it) is left to it.
    if (engine.window_table.slots[window].unloading) return truth(false);
    unload_window(engine, window);
    return truth(true);
}

} // namespace

TextResult window_domain(Engine& engine) {
    // The domain words are tried first, so a window named like one of them, such as "count", is
    // never reached here.
    const std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    const int window = resolve_window_name(engine, word);
    if (window < 0) return unknown_command(engine);
    const std::string_view sub = engine.keyword(3);
    for (const Word& entry : kWindowWords) {
        if (entry.keyword == sub) return entry.handler(engine, window);
    }
    return unknown_command(engine);
}

} // namespace rova
