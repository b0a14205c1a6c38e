// The QtForm members the window command uses: caption, hint, icon, borders, state, geometry, stacking.
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWindow>

#include "platform/qt_form.h"

#include "platform/qt_text.h"
#include "platform/qt_x11.h"
#include <unistd.h>

namespace rova::platform {

namespace {

Rect rect_of(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

void QtForm::set_title(std::string_view text) {
    setWindowTitle(shown_text(text));
}

void QtForm::set_tooltip(std::string_view text) {
    setToolTip(text.empty() ? QString() : shown_text(text));
}

bool QtForm::set_icon(const std::string& file) {
    QIcon icon(QString::fromLocal8Bit(file.c_str()));
    if (icon.isNull() || icon.availableSizes().isEmpty()) return false;
    setWindowIcon(icon);
    return true;
}

MonitorInfo QtForm::monitor() const {
    QScreen* screen = window()->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {rect_of(screen->geometry()), static_cast<int>(QGuiApplication::screens().indexOf(screen))};
}

std::uint64_t QtForm::native_handle() {
    // The window's own platform window: the widget's cached id can lag behind a re-created window.
    QWindow* handle = windowHandle();
    const auto id = static_cast<std::uint64_t>(handle ? handle->winId() : winId());
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return id;
    // Elsewhere every process numbers its windows from 1, so two engines would share a handle (and a
    // message socket): the engine's own number makes it unique among running engines, and keeps it
    // below 2^24, where a script's single-precision arithmetic still holds it exactly.
    return (static_cast<std::uint64_t>(m_numbers->number()) << 10) | (id & 0x3FF);
}

void QtForm::set_border_style(BorderStyle style) {
    if (parentWidget()) return; // a child window has no frame of its own
    Qt::WindowFlags flags = windowFlags();
    // The taskbar entry (window or tool window) stays as it is, unless the style names a tool window.
    const Qt::WindowType kept = (flags & Qt::WindowType_Mask) == Qt::Window ? Qt::Window : Qt::Tool;
    flags &= ~(Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    switch (style) {
    case BorderStyle::None:
        flags |= kept | Qt::FramelessWindowHint;
        break;
    case BorderStyle::Dialog:
        flags |= Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case BorderStyle::Single:
        flags |= kept | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case BorderStyle::Sizeable:
        flags |= kept;
        break;
    case BorderStyle::SizeableTool:
        flags |= Qt::Tool;
        break;
    case BorderStyle::Tool:
        flags |= Qt::Tool | Qt::MSWindowsFixedSizeDialogHint;
        break;
    }
    change_flags(flags);
}

void QtForm::set_border_icons(bool system, bool minimize, bool maximize, bool help) {
    if (parentWidget()) return;
    Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags.setFlag(Qt::WindowSystemMenuHint, system);
    flags.setFlag(Qt::WindowCloseButtonHint, system);
    flags.setFlag(Qt::WindowMinimizeButtonHint, minimize);
    flags.setFlag(Qt::WindowMaximizeButtonHint, maximize);
    flags.setFlag(Qt::WindowContextHelpButtonHint, help);
    change_flags(flags);
}

WindowState QtForm::window_state() const {
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) return WindowState::Minimized;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) return WindowState::Maximized;
    return WindowState::Normal;
}

void QtForm::set_window_state(WindowState state) {
    Qt::WindowStates states = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == WindowState::Minimized) states |= Qt::WindowMinimized;
    if (state == WindowState::Maximized) states |= Qt::WindowMaximized;
    setWindowState(states);
}

void QtForm::repaint_now() {
    canvas_changed(); // a script repaints after drawing: the key cut follows the canvas
    QWidget::repaint();
}

void QtForm::raise_to_top() {
    QWidget::raise();
}

void QtForm::lower_to_bottom() {
    QWidget::lower();
}

bool QtForm::stack_below(std::uint64_t handle) {
    if (handle == 0) return false;
    // A sibling among the engine's own windows: Qt keeps its own order in step.
    if (QWidget* other = QWidget::find(static_cast<WId>(handle)); other && other != this) {
        if (other->parentWidget() == parentWidget() && parentWidget()) {
            stackUnder(other);
            return true;
        }
    }
    if (parentWidget()) return false;
    return x11_stack_below(native_handle(), handle);
}

void QtForm::activate() {
    QWidget::raise();
    QWidget::activateWindow();
}

void QtForm::detach_events() {
    m_events = nullptr;
    m_window_timer.stop();
    m_motion_timer.stop();
    // Neither outlives the window: the icon would report into a window that is gone, the bar would
    // keep its edge of the screen.
    hide_status_icon();
    reserve_desktop_bar(std::nullopt);
}

} // namespace rova::platform
