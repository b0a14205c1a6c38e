// A form's geometry as the engine sees it: the outer rectangle, frame included. Qt places a window's
// client area; the frame around it is the window system's and may appear only after the window is
// shown (an X11 window manager frames it then), so the form remembers where its outer rectangle was
// placed and puts it back there when the frame changes.
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

#include "platform/qt_form.h"

namespace rova::platform {

namespace {

Rect rect_of(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

QMargins QtForm::frame_margins() const {
    if (parentWidget()) return {};
    const QWindow* handle = windowHandle();
    if (!handle || !handle->handle()) return {};
    return handle->frameMargins();
}

Rect QtForm::frame_rect() const {
    const QMargins frame = frame_margins();
    return rect_of(geometry().marginsAdded(frame));
}

Rect QtForm::client_rect() const {
    return rect_of(geometry());
}

void QtForm::place_client_for(const Rect& outer) {
    const QMargins frame = frame_margins();
    const int width = std::max(outer.width - frame.left() - frame.right(), 0);
    const int height = std::max(outer.height - frame.top() - frame.bottom(), 0);
    const QRect client(outer.left + frame.left(), outer.top + frame.top(), width, height);
    QWidget::setGeometry(client);
    // Qt asks the window system only for what changed in the widget's eyes; while answers to older
    // requests come in, the native window may hold another size than the widget. Ask for all of it.
    if (QWindow* handle = windowHandle();
        handle && handle->handle() && !parentWidget() && !client.isEmpty() && handle->geometry() != client)
        handle->setGeometry(client);
    m_placed = outer;
    m_placed_margins = frame;
    show_when_sized();
}

void QtForm::set_frame_rect(const Rect& outer) {
    place_client_for(outer);
    // Some window systems learn the frame from the placement itself (the offscreen one does): place
    // once more with what it learned. A window manager that frames later is met by keep_frame_place.
    if (frame_margins() != m_placed_margins) place_client_for(outer);
}

void QtForm::move_to(int left, int top) {
    // The size the window was given, not the one Qt saw last: while a window manager frames the
    // window, Qt passes on the answers to older requests, and a size taken from them would stick.
    set_frame_rect({left, top, m_placed.width, m_placed.height});
}

void QtForm::resize_to(int width, int height) {
    QWidget::resize(std::max(width, 0), std::max(height, 0));
    m_placed = frame_rect();
    m_placed_margins = frame_margins();
    show_when_sized();
}

void QtForm::keep_frame_place() {
    // A maximized or minimized window is the window system's to place; it comes back to its normal
    // rectangle by itself.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    // Only a change of the frame counts. The window's rectangle as Qt reports it may for a moment be
    // the answer to an older request; following it would make that old rectangle the place to keep.
    if (frame_margins() != m_placed_margins) place_client_for(m_placed);
}

void QtForm::change_flags(Qt::WindowFlags flags) {
    if (flags == windowFlags()) return;
    const Rect outer = frame_rect();
    QWindow* handle = windowHandle();
    const bool stays_top_level = !parentWidget() && (flags & Qt::Window) && (windowFlags() & Qt::Window);
    // The offscreen platform reads the flags only when it makes a native window; it has no window
    // manager to confuse.
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (stays_top_level && handle && handle->handle() && !offscreen) {
        // In place: a new native window would be unmapped and mapped again at once, and a window
        // manager that has not yet taken the first map can lose the window altogether.
        overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        setWindowFlags(flags); // hides a top-level window: show it again
        // The offscreen platform sizes its frame when it makes the native window: make a new one.
        if (offscreen && !parentWidget() && windowHandle()) destroy();
        show_when_sized();
    }
    set_frame_rect(outer);
}

} // namespace rova::platform
