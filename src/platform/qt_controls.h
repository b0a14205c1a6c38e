// The Qt tree view and input box of a form (qt_tree_view.cpp, qt_input_box.cpp).
#pragma once

#include <QColor>
#include <QFrame>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/input_box.h"
#include "platform/tree_view.h"

namespace rova::platform {

// Both start hidden, as children of `parent`, which owns them.
TreeView* make_qt_tree_view(QWidget& parent, TreeViewEvents& events);
InputBox* make_qt_input_box(QWidget& parent, InputBoxEvents& events);

// Script bytes as a person reads them: valid UTF-8 as UTF-8, anything else as Windows-1252.
QString decoded_text(std::string_view bytes);
// The reverse: Windows-1252 when `legacy` and every character has a byte there, else UTF-8.
std::string encoded_text(const QString& text, bool legacy);
// True when the bytes are not valid UTF-8 (so they were meant as Windows-1252).
bool is_legacy_text(std::string_view bytes);

// A colour number (0x00BBGGRR) as a colour.
inline QColor colour_of(std::int32_t colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The look settings both controls take from scripts: a colour of the palette, the font's size in
// points (0 or less keeps it) and its family.
void set_palette_colour(QWidget& widget, QPalette::ColorRole role, std::int32_t colour);
void set_font_points(QWidget& widget, int points);
void set_font_family(QWidget& widget, std::string_view name);

// The part of a control every Qt control does alike, over its widget (a scroll area: the frame is
// its border).
template <typename Widget, typename Interface>
class QtControl : public Widget, public Interface {
  public:
    explicit QtControl(QWidget& parent) : Widget(&parent) {}

    void set_visible(bool on) override { Widget::setVisible(on); }
    bool is_visible() const override { return !Widget::isHidden(); }
    Rect geometry() const override {
        const QRect place = QWidget::geometry();
        return {place.x(), place.y(), place.width(), place.height()};
    }
    void set_geometry(const Rect& place) override {
        Widget::setGeometry(place.left, place.top, std::max(place.width, 0), std::max(place.height, 0));
    }
    void set_enabled(bool on) override { Widget::setEnabled(on); }
    void set_border(bool single) override { Widget::setFrameShape(single ? QFrame::Box : QFrame::NoFrame); }
    void set_background(std::int32_t colour) override { set_palette_colour(*this, QPalette::Base, colour); }
    void set_text_colour(std::int32_t colour) override { set_palette_colour(*this, QPalette::Text, colour); }
    void set_font_size(int points) override { set_font_points(*this, points); }
    void set_font_name(std::string_view name) override { set_font_family(*this, name); }
};

// The Qt cursor for one of the cursor numbers scripts know; false for a number without one.
bool apply_cursor_number(QWidget& widget, CursorNumber cursor);

} // namespace rova::platform
