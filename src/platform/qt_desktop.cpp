#include "platform/qt_desktop.h"
#include "platform/qt_text.h"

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
    return data != nullptr && data->hasText();
}

bool QtDesktop::clipboard_has_image() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
}

std::optional<std::string> QtDesktop::clipboard_text() {
    if (!clipboard_has_text()) return std::nullopt;
    QByteArray bytes = QGuiApplication::clipboard()->text().toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void QtDesktop::set_clipboard_text(std::string_view text) {
    QGuiApplication::clipboard()->setText(shown_text(text));
}

void QtDesktop::beep() {
    QApplication::beep();
}

int QtDesktop::colour_depth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->depth() : 0;
}

} // namespace rova::platform
