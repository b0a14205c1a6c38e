/*
 * Turns Qt input and window events into FormEvents calls and draws the engine's canvas in a
 * frameless tool window. Mouse, key, wheel, focus, move, resize and close events go to m_events
 * while it is set, with keys first turned into virtual-key codes. Two timers call back into the
 * engine: a window timer with the interval the engine sets, and a motion timer at a fixed step.
 * show and hide only record the engine's wish in m_shown, and the widget appears once it also has
 * a size. Painting draws the canvas, then a one-off piece over it.
 */
#include "platform/qt_form.h"
#include "platform/qt_surface.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace rova::platform {

namespace {

// One motion step every 20 ms, 50 steps a second.
constexpr int kMotionStepMs = 20;

// toPoint rounds to the nearest whole pixel: 10.6 becomes 11.
Point point_of(const QPointF& at) {
    const QPoint whole = at.toPoint();
    return {whole.x(), whole.y()};
}

MouseButton button_of(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        // Every other button, extra side buttons among them, is reported as the left one.
        return MouseButton::Left;
    }
}

// Scripts see Windows virtual-key codes: letters and digits are their capitals, the rest mapped here.
int virtual_key(const QKeyEvent& event) {
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    switch (key) {
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    default:
        break;
    }
    // F-keys follow one another: F1 gives 0x70, F5 gives 0x74, F24 gives 0x87.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    // Any other key keeps only its low byte.
    return key & 0xFF;
}

} // namespace

QtForm::QtForm(FormEvents& events, EngineNumber& numbers)
    : QWidget(nullptr), m_events(&events), m_numbers(&numbers) {
    setObjectName("rovAvudarWin");
    // The form starts as a Tool window with no taskbar entry until set_taskbar_entry turns one on.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    // Closing never deletes the widget: closeEvent leaves that to the engine.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The grey background is what shows while no canvas is set.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::gray);
    setPalette(palette);
    // Placed from the start, so a window manager never chooses a place of its own when it is shown.
    QWidget::setGeometry(0, 0, 0, 0);
    // Each timer callback checks m_events, so a detached form's timers report nothing.
    QObject::connect(&m_window_timer, &QTimer::timeout, this, [this] {
        if (m_events) m_events->window_timer();
    });
    // The interval is set once here; set_motion_timer only starts and stops it.
    m_motion_timer.setInterval(kMotionStepMs);
    QObject::connect(&m_motion_timer, &QTimer::timeout, this, [this] {
        if (m_events) m_events->motion_step();
    });
}

void QtForm::show() {
    m_shown = true;
    // If the form has no size yet, it shows later from the placement that gives it one.
    show_when_sized();
}

void QtForm::hide() {
    m_shown = false;
    QWidget::hide();
}

void QtForm::show_when_sized() {
    if (m_shown && !QWidget::isVisible() && !geometry().isEmpty()) QWidget::show();
}

void QtForm::set_flag(Qt::WindowType flag, bool on) {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(flag, on);
    change_flags(flags);
}

void QtForm::set_stay_on_top(bool on) {
    set_flag(Qt::WindowStaysOnTopHint, on);
}

void QtForm::set_taskbar_entry(bool on) {
    // A child form never has a taskbar entry of its own, so the call does nothing for it.
    if (parentWidget()) return;
    Qt::WindowFlags flags = windowFlags();
    // The window-type bits are cleared, then set to Window for a taskbar entry or Tool for none.
    flags &= ~Qt::WindowType_Mask;
    flags |= on ? Qt::Window : Qt::Tool;
    change_flags(flags);
}

void QtForm::set_no_activate(bool on) {
    setAttribute(Qt::WA_ShowWithoutActivating, on);
    set_flag(Qt::WindowDoesNotAcceptFocus, on);
}

void QtForm::set_parent_form(Form* parent) {
    auto* widget = dynamic_cast<QtForm*>(parent);
    const bool was_visible = m_shown;
    // setParent hides the widget, so a form the engine thinks shown is shown again.
    setParent(widget, widget ? Qt::Widget : (Qt::FramelessWindowHint | Qt::Tool));
    if (was_visible) show_when_sized();
    // Coordinates change their meaning with the parent: the place to keep is where the window is now.
    m_placed = frame_rect();
    m_placed_margins = frame_margins();
}

void QtForm::set_window_timer(int interval_ms) {
    // Zero or a negative interval stops the timer.
    if (interval_ms <= 0) {
        m_window_timer.stop();
        return;
    }
    // start on a running timer restarts it with the new interval.
    m_window_timer.start(interval_ms);
}

void QtForm::set_motion_timer(bool on) {
    if (!on) {
        m_motion_timer.stop();
    } else if (!m_motion_timer.isActive()) {
        m_motion_timer.start();
    }
}

void QtForm::mousePressEvent(QMouseEvent* event) {
    if (m_events)
        m_events->mouse_down(button_of(event->button()), point_of(event->position()),
                             point_of(event->globalPosition()));
}

void QtForm::mouseReleaseEvent(QMouseEvent* event) {
    // The cursor where it is now: the release's own position may be stale while the window moves.
    const QPoint cursor = QCursor::pos();
    if (m_events)
        m_events->mouse_up(button_of(event->button()), point_of(event->position()), {cursor.x(), cursor.y()});
}

void QtForm::mouseMoveEvent(QMouseEvent* event) {
    if (m_events) m_events->mouse_move(point_of(event->position()), point_of(event->globalPosition()));
}

void QtForm::mouseDoubleClickEvent(QMouseEvent*) {
    if (m_events) m_events->double_click();
}

void QtForm::wheelEvent(QWheelEvent* event) {
    // Only the direction is reported: up gives true, and a purely horizontal scroll (y delta 0)
    // counts as down.
    if (m_events) m_events->wheel(event->angleDelta().y() > 0);
}

void QtForm::keyPressEvent(QKeyEvent* event) {
    const int key = virtual_key(*event);
    // Only a real press marks Escape held; the flag stays set through repeats until the release.
    if (key == 0x1B && !event->isAutoRepeat()) m_escape_held = true;
    if (m_events) m_events->key_down(key, m_escape_held);
    const QString text = event->text();
    if (!text.isEmpty()) {
        // key_press gets the first byte of the text in the local 8-bit encoding. Keys without
        // text, such as arrows or Shift, send none.
        const QByteArray bytes = text.toLocal8Bit();
        if (!bytes.isEmpty())
            if (m_events) m_events->key_press(bytes[0]);
    }
}

void QtForm::keyReleaseEvent(QKeyEvent* event) {
    const int key = virtual_key(*event);
    // Repeat releases are ignored, so key_up and the end of the Escape hold come only with the
    // real release.
    if (event->isAutoRepeat()) return;
    if (key == 0x1B) m_escape_held = false;
    if (m_events) m_events->key_up(key);
}

void QtForm::enterEvent(QEnterEvent*) {
    if (m_events) m_events->mouse_enter();
}

void QtForm::leaveEvent(QEvent*) {
    if (m_events) m_events->mouse_leave();
}

void QtForm::closeEvent(QCloseEvent* event) {
    // The engine decides whether the form goes: it frees the form itself.
    event->ignore();
    if (m_events) m_events->close_requested();
}

void QtForm::moveEvent(QMoveEvent*) {
    if (m_events) m_events->moved();
}

void QtForm::resizeEvent(QResizeEvent*) {
    canvas_changed(); // a key cut without an outline covers the whole rectangle
    // A hidden form's resizes are not reported.
    if (isVisible())
        if (m_events) m_events->resized();
}

bool QtForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        if (m_events) m_events->activated(true);
    if (event->type() == QEvent::WindowDeactivate)
        if (m_events) m_events->activated(false);
    return QWidget::event(event);
}

void QtForm::show_canvas(Surface* canvas) {
    m_canvas = canvas;
    update();
    canvas_changed();
}

void QtForm::paint_canvas_part(const Rect& source, const Rect& target) {
    // Without a canvas, or with an empty target, nothing is drawn.
    if (m_canvas == nullptr || target.width <= 0 || target.height <= 0) return;
    const QImage canvas = wrap_surface(*m_canvas);
    // The source is clipped to the canvas: source 10,10,50,50 on a 40×40 canvas copies
    // 10,10,30,30.
    const QRect from = QRect(source.left, source.top, source.width, source.height).intersected(canvas.rect());
    if (from.isEmpty()) return;
    m_piece = canvas.copy(from);
    m_piece_target = QRect(target.left, target.top, target.width, target.height);
    // repaint paints at once, so the piece is drawn and cleared before this returns.
    repaint(m_piece_target);
}

void QtForm::paintEvent(QPaintEvent* event) {
    if (m_canvas == nullptr) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The canvas is drawn from the origin at the widget's size; any part beyond it is cut off.
    painter.drawImage(QPoint(0, 0), wrap_surface(*m_canvas),
                      QRect(0, 0, QWidget::width(), QWidget::height()));
    if (!m_piece.isNull()) {
        painter.drawImage(m_piece_target, m_piece);
        // Cleared so that later paints, from update for one, show the canvas alone.
        m_piece = QImage();
    }
}

int qt_virtual_key(const QKeyEvent& event) {
    return virtual_key(event);
}

} // namespace rova::platform
