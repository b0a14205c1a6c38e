// The `inputbox` domain: each script window's input box, its text (also as a "^^" list of lines), its
// selection, the clipboard and undo through it, and its appearance.
#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "domains/ui/control_words.h"
#include "domains/ui/controls.h"
#include "domains/ui/windows.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

using platform::InputBox;

TextResult pos(Engine&, InputBox&, int);
TextResult multilines(Engine&, InputBox&, int);
TextResult wordwrap(Engine&, InputBox&, int);
TextResult wantreturns(Engine&, InputBox&, int);
TextResult wanttabs(Engine&, InputBox&, int);
TextResult oemconvert(Engine&, InputBox&, int);
TextResult select(Engine&, InputBox&, int);
TextResult selection_start(Engine&, InputBox&, int);
TextResult selection_len(Engine&, InputBox&, int);
TextResult selection_text(Engine&, InputBox&, int);
TextResult selection_clear(Engine&, InputBox&, int);
TextResult selection_hide(Engine&, InputBox&, int);
TextResult cut(Engine&, InputBox&, int);
TextResult copy(Engine&, InputBox&, int);
TextResult paste(Engine&, InputBox&, int);
TextResult canundo(Engine&, InputBox&, int);
TextResult undo(Engine&, InputBox&, int);
TextResult text_tabsstops(Engine&, InputBox&, int);
TextResult text_set(Engine&, InputBox&, int);
TextResult text_set_list(Engine&, InputBox&, int);
TextResult setfocus(Engine&, InputBox&, int);
TextResult scrollbar_visible(Engine&, InputBox&, int);

// `inputbox.<w>.<third>.<fourth>.<fifth>`. `text.<any other word>` reads the text (see inputbox_domain
// below).
using BoxWord = control_words::Word<InputBox>;
// find matches fields 3 to 5 exactly, so `text.set` and `text.set.list` are separate entries, and
// `text.<other>` falls through to the text read in inputbox_domain.
constexpr BoxWord kWords[] = {
    {"visible", "", "", control_words::visible<InputBox>},
    {"pos", "", "", pos},
    {"multilines", "", "", multilines},
    {"wordwrap", "", "", wordwrap},
    {"wantreturns", "", "", wantreturns},
    {"wanttabs", "", "", wanttabs},
    {"oemconvert", "", "", oemconvert},
    {"editable", "", "", control_words::enabled<InputBox>},
    {"select", "", "", select},
    {"selection", "start", "", selection_start},
    {"selection", "len", "", selection_len},
    {"selection", "text", "", selection_text},
    {"selection", "clear", "", selection_clear},
    {"selection", "hide", "", selection_hide},
    {"cut", "", "", cut},
    {"copy", "", "", copy},
    {"paste", "", "", paste},
    {"canundo", "", "", canundo},
    {"undo", "", "", undo},
    {"back", "border", "", control_words::back_border<InputBox>},
    {"back", "color", "", control_words::back_color<InputBox>},
    {"text", "color", "", control_words::text_color<InputBox>},
    {"text", "size", "", control_words::text_size<InputBox>},
    {"text", "font", "", control_words::text_font<InputBox>},
    {"text", "tabsstops", "", text_tabsstops}, // sic: two s
    {"text", "set", "", text_set},
    {"text", "set", "list", text_set_list},
    {"setfocus", "", "", setfocus},
    {"scrollbar", "visible", "", scrollbar_visible},
};

// Used both ways: text_set_list turns it into line breaks and list_of turns carriage returns back
// into it.
constexpr std::string_view kListSeparator = "^^";

// Hidden while it moves, then shown: `pos` always leaves the box visible.
TextResult pos(Engine& engine, InputBox& box, int) {
    // The new rectangle starts from the current geometry, so pos(10, 20) moves the box and keeps
    // its width and height.
    box.set_visible(false);
    box.set_geometry(control_words::placed(engine, box.geometry()));
    box.set_visible(true);
    return std::nullopt;
}

// One switch for both: returns and word wrap go on or off together.
TextResult multilines(Engine& engine, InputBox& box, int) {
    const bool on = truth_arg(engine, 1);
    box.set_want_returns(on);
    box.set_word_wrap(on);
    return std::nullopt;
}

TextResult wordwrap(Engine& engine, InputBox& box, int) {
    box.set_word_wrap(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult wantreturns(Engine& engine, InputBox& box, int) {
    box.set_want_returns(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult wanttabs(Engine& engine, InputBox& box, int) {
    box.set_want_tabs(truth_arg(engine, 1));
    return std::nullopt;
}

// Typed text is Unicode here: there is no OEM code page to convert through.
TextResult oemconvert(Engine&, InputBox&, int) {
    return std::nullopt;
}

TextResult select(Engine& engine, InputBox& box, int) {
    // Arguments are start then length, the same order selection_len passes: select(3, 4) covers
    // four characters from position 3.
    box.set_selection(int_arg(engine, 1, 0), int_arg(engine, 2, 0));
    return std::nullopt;
}

// Setting the start leaves an empty selection there.
TextResult selection_start(Engine& engine, InputBox& box, int) {
    // Reads when argument 1 is empty; setting gives a zero-length selection at the new start.
    if (engine.argument(1).empty()) return number_text(box.selection_start());
    box.set_selection(int_arg(engine, 1, 0), 0);
    return std::nullopt;
}

TextResult selection_len(Engine& engine, InputBox& box, int) {
    if (engine.argument(1).empty()) return number_text(box.selection_length());
    // Keeps the current start and changes only the length.
    box.set_selection(box.selection_start(), int_arg(engine, 1, 0));
    return std::nullopt;
}

TextResult selection_text(Engine& engine, InputBox& box, int) {
    // An empty argument always reads, so selection.text("") cannot delete; selection.clear does
    // that.
    if (engine.argument(1).empty()) return box.selected_text();
    box.replace_selection(engine.argument(1));
    return std::nullopt;
}

TextResult selection_clear(Engine&, InputBox& box, int) {
    box.replace_selection("");
    return std::nullopt;
}

TextResult selection_hide(Engine& engine, InputBox& box, int) {
    box.set_hide_selection(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult cut(Engine&, InputBox& box, int) {
    box.cut();
    return std::nullopt;
}

TextResult copy(Engine&, InputBox& box, int) {
    box.copy();
    return std::nullopt;
}

TextResult paste(Engine&, InputBox& box, int) {
    box.paste();
    return std::nullopt;
}

TextResult canundo(Engine&, InputBox& box, int) {
    return truth(box.can_undo());
}

TextResult undo(Engine&, InputBox& box, int) {
    box.undo();
    return std::nullopt;
}

TextResult text_tabsstops(Engine& engine, InputBox& box, int) {
    // A missing argument gives tab stops of 8.
    box.set_tab_stops(int_arg(engine, 1, 8));
    return std::nullopt;
}

TextResult text_set(Engine& engine, InputBox& box, int) {
    box.set_text(engine.argument(1));
    return std::nullopt;
}

// Every "^^" becomes a line break, left to right, never overlapping.
TextResult text_set_list(Engine& engine, InputBox& box, int) {
    const std::string_view list = engine.argument(1);
    std::string text;
    text.reserve(list.size());
    std::size_t start = 0;
    for (std::size_t found = list.find(kListSeparator); found != std::string_view::npos;
         found = list.find(kListSeparator, start)) {
        text.append(list.substr(start, found - start));
        text.append("\r\n");
        start = found + kListSeparator.size();
    }
    text.append(list.substr(start));
    box.set_text(text);
    return std::nullopt;
}

// Only a visible window's input box takes the focus.
TextResult setfocus(Engine& engine, InputBox& box, int window) {
    // The form is used without a null check because input_box_of only returns a box for a window
    // that has a form.
    if (!engine.window_table.slots[static_cast<std::size_t>(window)].form->is_visible()) return std::nullopt;
    box.take_focus();
    return std::nullopt;
}

TextResult scrollbar_visible(Engine& engine, InputBox& box, int) {
    // Only "0", "1" and "both" are recognised; any other value leaves the scroll bars as they
    // were.
    const std::string_view mode = engine.argument(1);
    if (mode == "0")
        box.set_scroll_bars(platform::ScrollBars::None);
    else if (mode == "1")
        box.set_scroll_bars(platform::ScrollBars::Vertical);
    else if (mode == "both")
        box.set_scroll_bars(platform::ScrollBars::Both);
    return std::nullopt;
}

// The text as a list: every carriage return becomes "^^", every line feed goes.
std::string list_of(std::string_view text) {
    std::string list;
    list.reserve(text.size());
    for (const char c : text) {
        if (c == '\r')
            list.append(kListSeparator);
        else if (c != '\n')
            list.push_back(c);
    }
    return list;
}

// `inputbox.caret.x()` / `.y()`: the text cursor of the input box that last had the focus, in its
// window's client area.
TextResult caret(Engine& engine) {
    // Keyword field 3 must be `x` or `y`; anything else is an unknown command.
    const std::string_view axis = engine.keyword(3);
    if (axis != "x" && axis != "y") return unknown_command(engine);
    const int window = engine.controls.caret_window;
    platform::Point at;
    // A window of -1, a slot that no longer exists or a window without a box gives a
    // default-constructed point; no input box is created here.
    if (window >= 0 && engine.window_table.exists(window)) {
        if (InputBox* box = engine.controls.windows[static_cast<std::size_t>(window)].input)
            at = box->caret();
    }
    return number_text(axis == "x" ? at.x : at.y);
}

} // namespace

TextResult inputbox_domain(Engine& engine) {
    // `caret` is checked before window lookup, so keyword field 2 `caret` always means the caret
    // query, never a window.
    if (engine.keyword(2) == "caret") return caret(engine);
    const int window = resolve_window_name(engine, engine.keyword(2));
    if (window < 0) {
        report_script_error(engine, msg::kWindowIndexInvalid);
        return std::nullopt;
    }
    const BoxWord* chosen = control_words::find<InputBox>(kWords, engine);
    // `text.<word>()` and `text.<word>.list()` read the text.
    const bool reads_text = chosen == nullptr && engine.keyword(3) == "text" &&
                            (engine.keyword(5).empty() || engine.keyword(5) == "list");
    if (chosen == nullptr && !reads_text) return unknown_command(engine);
    // The box is created even for a read; without a window system it is null.
    InputBox* box = input_box_of(engine, window);
    if (reads_text) {
        // A missing box reads as an empty string.
        const std::string text = box ? box->text() : std::string();
        return engine.keyword(5).empty() ? text : list_of(text);
    }
    // Commands for a window whose box could not be made are silently ignored.
    if (box == nullptr) return std::nullopt;
    return chosen->handler(engine, *box, window);
}

} // namespace rova
