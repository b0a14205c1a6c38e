// The Qt tree view and input box of a form (qt_tree_view.cpp, qt_input_box.cpp).
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>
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

// The Qt cursor for one of the cursor numbers scripts know; false for a number without one.
bool apply_cursor_number(QWidget& widget, CursorNumber cursor);

} // namespace rova::platform
