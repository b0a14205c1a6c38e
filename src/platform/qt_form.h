// A frameless QWidget that forwards its input to FormEvents.
#pragma once

#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "platform/platform.h"

namespace rova::platform {

class QtForm final : public QWidget, public Form {
  public:
    explicit QtForm(FormEvents& events);

    void show() override;
    void hide() override { QWidget::hide(); }
    bool is_visible() const override { return QWidget::isVisible(); }
    void set_stay_on_top(bool on) override;
    void set_taskbar_entry(bool on) override;
    void set_no_activate(bool on) override;
    void set_parent_form(Form* parent) override;
    void move_to(int left, int top) override { QWidget::move(left, top); }
    void resize_to(int width, int height) override { QWidget::resize(width, height); }
    int left() const override { return QWidget::x(); }
    int top() const override { return QWidget::y(); }
    int width() const override { return QWidget::width(); }
    int height() const override { return QWidget::height(); }
    void take_focus() override { QWidget::setFocus(); }
    void set_window_timer(int interval_ms) override;
    bool ensure_canvas() override;
    bool has_canvas() const override { return !m_canvas.isNull(); }
    void release_canvas() override;
    CanvasPixels canvas() override;
    void repaint_from_canvas() override;

    // The window command's surface (qt_form_window.cpp).
    void set_title(std::string_view text) override;
    void set_tooltip(std::string_view text) override;
    bool set_icon(const std::string& file) override;
    MonitorInfo monitor() const override;
    std::uint64_t native_handle() override;
    void set_border_style(BorderStyle style) override;
    void set_border_icons(bool system, bool minimize, bool maximize, bool help) override;
    WindowState window_state() const override;
    void set_window_state(WindowState state) override;
    Rect frame_rect() const override;
    Rect client_rect() const override;
    void repaint_now() override;
    bool is_enabled() const override { return QWidget::isEnabled(); }
    void set_enabled(bool on) override { QWidget::setEnabled(on); }
    void raise_to_top() override;
    void lower_to_bottom() override;
    bool stack_below(std::uint64_t handle) override;
    void activate() override;
    void detach_events() override;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void set_flag(Qt::WindowType flag, bool on);

    FormEvents* m_events; // none once detached: the form reports nothing more
    QTimer m_window_timer;
    bool m_escape_held = false;
    QImage m_canvas; // 24-bit; null until drawing code asks for it
};

// The Windows virtual-key code scripts see for a Qt key event.
int qt_virtual_key(const QKeyEvent& event);

} // namespace rova::platform
