// The input box every script window carries: a multi-line text field, hidden until a script places it.
// Texts are bytes; line breaks leave it as carriage return + line feed, and positions count such a
// break as two characters. Engine code includes only this header; the Qt implementation lives beside it.
#pragma once

#include <string>
#include <string_view>

#include "platform/control.h"

namespace rova::platform {

// What the input box reports. Its keys also reach the window's own key handlers.
class InputBoxEvents {
  public:
    virtual ~InputBoxEvents() = default;
    // The text differs from the one the last report saw (setting the same text reports nothing).
    virtual void changed() = 0;
    virtual void focus_in() = 0;
    virtual void focus_out() = 0;
    virtual void clicked() = 0;
    virtual void key_down(int key, bool escape_held) = 0;
    virtual void key_press(char character) = 0;
    virtual void key_up(int key) = 0;
};

enum class ScrollBars { None, Vertical, Both };

class InputBox : public Control {
  public:
    virtual void set_text(std::string_view text) = 0;
    // Every line break as carriage return + line feed.
    virtual std::string text() const = 0;

    virtual void set_selection(int start, int length) = 0;
    virtual int selection_start() const = 0;
    virtual int selection_length() const = 0;
    virtual std::string selected_text() const = 0;
    // With nothing selected the text goes in at the caret.
    virtual void replace_selection(std::string_view text) = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual bool can_undo() const = 0;
    virtual void undo() = 0;

    virtual void set_word_wrap(bool on) = 0;
    virtual void set_want_returns(bool on) = 0;
    virtual void set_want_tabs(bool on) = 0;
    virtual void set_hide_selection(bool on) = 0;
    // One tab stop every `dialog_units` horizontal dialog units (a quarter of the average character).
    virtual void set_tab_stops(int dialog_units) = 0;
    virtual void set_scroll_bars(ScrollBars bars) = 0;
    virtual void take_focus() = 0;
    virtual bool has_focus() const = 0;
    // The text cursor's place in the window's client area.
    virtual Point caret() const = 0;
};

} // namespace rova::platform
