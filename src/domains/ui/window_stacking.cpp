// The `window` domain's stacking words: z-order, form style and the topmost band, placing behind
// another window, activation.
#include "domains/ui/window_words.h"
#include "domains/ui/windows.h"
#include "platform/platform.h"
#include "script/args.h"

namespace rova::window_words {

namespace {

constexpr int kStayOnTop = 3;

platform::Form& form_of(Engine& engine, int window) {
    return *engine.window_table.slots[window].form;
}

bool is_one(std::string_view text) {
    return !text.empty() && text.front() == '1';
}
bool is_zero(std::string_view text) {
    return !text.empty() && text.front() == '0';
}

// The topmost band and the form style move together, so `stayontop()` reads back what was set.
void set_topmost(Engine& engine, int window, bool on) {
    WindowRecord& record = engine.window_table.slots[window];
    record.form->set_stay_on_top(on);
    if (on)
        record.form_style = kStayOnTop;
    else if (record.form_style == kStayOnTop)
        record.form_style = 0;
}

} // namespace

// zorder(place, f2 .. f9). Flags 2, 3, 4, 5 and 7 (owner order, client contents, redraw, activation,
// notification) have nothing to steer on this window system: stacking here never activates anyway.
TextResult zorder(Engine& engine, int window) {
    platform::Form& form = form_of(engine, window);
    const std::string_view place = engine.argument(1);
    if (!is_one(engine.argument(6))) {
        if (place == "bottom") {
            form.lower_to_bottom();
        } else if (place == "top") {
            form.raise_to_top();
        } else if (place == "topmost") {
            set_topmost(engine, window, true);
            form.raise_to_top();
        } else if (place == "notopmost") {
            set_topmost(engine, window, false);
        } else {
            const std::int32_t behind = evaluate_integer(place, -1);
            if (behind != window && engine.window_table.exists(behind))
                form.stack_below(engine.window_table.slots[behind].form->native_handle());
        }
    }
    if (is_one(engine.argument(8)))
        form.show();
    else if (is_zero(engine.argument(9)))
        form.hide();
    return std::nullopt;
}

// 0 normal, 1 MDI child, 2 MDI frame, 3 stay on top. There are no MDI frames here: both MDI styles
// are recorded and act as the normal style.
TextResult formstyle(Engine& engine, int window) {
    std::int32_t style = int_arg(engine, 1, 0);
    if (style < 0 || style > kStayOnTop) style = 0;
    form_of(engine, window).set_stay_on_top(style == kStayOnTop);
    engine.window_table.slots[window].form_style = style;
    return std::nullopt;
}

TextResult stayontop(Engine& engine, int window) {
    const std::string_view flag = engine.argument(1);
    if (flag.empty()) return truth(engine.window_table.slots[window].form_style == kStayOnTop);
    set_topmost(engine, window, is_one(flag));
    return std::nullopt;
}

TextResult zinsertafter(Engine& engine, int window) {
    if (!engine.app.platform) return truth(false);
    const std::uint64_t other = engine.app.platform->find_window_by_title(engine.argument(1));
    if (other == 0) return truth(false);
    form_of(engine, window).stack_below(other);
    return truth(true);
}

TextResult setforegroundwindow(Engine& engine, int window) {
    form_of(engine, window).activate();
    return std::nullopt;
}

TextResult bringtofront(Engine& engine, int window) {
    form_of(engine, window).raise_to_top();
    return std::nullopt;
}

TextResult sendtoback(Engine& engine, int window) {
    form_of(engine, window).lower_to_bottom();
    return std::nullopt;
}

} // namespace rova::window_words
