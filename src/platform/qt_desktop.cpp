/*
 * Implements the windowed program's Desktop over Qt and the platform object. dialog maps the
 * engine's button enum to the platform's numbered button sets and casts the answer back by its
 * integer value, so both answer enums must use the same numbers. Clipboard text is read as UTF-8
 * and written through shown_text. Images are copied between a three-bytes-per-pixel Surface and a
 * QImage. The beep comes from QApplication and the colour depth from the primary screen.
 */
#include "platform/qt_desktop.h"
#include "platform/qt_surface.h"
#include "platform/qt_text.h"

#include <cstring>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScreen>
#include <QString>

namespace rova::platform {

namespace {

// The platform's button sets: 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
// 5 Retry/Cancel.
int platform_buttons(DialogButtons buttons) {
    switch (buttons) {
    case DialogButtons::Ok:
        return 0;
    case DialogButtons::OkCancel:
        return 1;
    case DialogButtons::AbortRetryIgnore:
        return 2;
    case DialogButtons::YesNoCancel:
        return 3;
    case DialogButtons::YesNo:
        return 4;
    case DialogButtons::RetryCancel:
        return 5;
    }
    // Reached only for a value outside the enumeration, which falls back to the OK set.
    return 0;
}

} // namespace

DialogAnswer QtDesktop::dialog(const rova::DialogRequest& request) {
    platform::DialogRequest box;
    box.caption = request.caption;
    box.text = request.text;
    box.buttons = platform_buttons(request.buttons);
    box.default_button = request.default_button;
    return static_cast<DialogAnswer>(static_cast<int>(m_platform.dialog(box)));
}

void QtDesktop::clear_clipboard() {
    QGuiApplication::clipboard()->clear();
}

bool QtDesktop::clipboard_has_text() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Missing mime data counts as no text, and the same rule applies to images below.
    return data != nullptr && data->hasText();
}

bool QtDesktop::clipboard_has_image() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
}

std::optional<std::string> QtDesktop::clipboard_text() {
    if (!clipboard_has_text()) return std::nullopt;
    // The text comes back as UTF-8 whatever encoding the clipboard held it in.
    QByteArray bytes = QGuiApplication::clipboard()->text().toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void QtDesktop::set_clipboard_text(std::string_view text) {
    QGuiApplication::clipboard()->setText(shown_text(text));
}

bool QtDesktop::clipboard_image(Surface& into) {
    // BGR888 stores three bytes per pixel, which matches the per-row copy below; an empty
    // clipboard gives a null image and false.
    const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_BGR888);
    if (image.isNull()) return false;
    // The picture is built apart from into, so a failed resize leaves into untouched.
    Surface picture;
    if (!picture.resize(image.width(), image.height())) return false;
    PixelRows rows = picture.rows();
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(rows.row(y), image.constScanLine(y), static_cast<std::size_t>(rows.width) * 3);
    // Move-assigning replaces the whole surface, so its drawing state is saved first and put back
    // afterwards.
    const DrawingState drawing = into.drawing;
    into = std::move(picture);
    into.drawing = drawing;
    return true;
}

void QtDesktop::set_clipboard_image(Surface& from) {
    // A copy: the clipboard keeps its picture after the surface changes or goes.
    QGuiApplication::clipboard()->setImage(wrap_surface(from).convertToFormat(QImage::Format_RGB32));
}

void QtDesktop::beep() {
    QApplication::beep();
}

int QtDesktop::colour_depth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the depth is 0.
    return screen != nullptr ? screen->depth() : 0;
}

} // namespace rova::platform
