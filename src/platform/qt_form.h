// A frameless QWidget that forwards its input to FormEvents.
#pragma once

#include <QImage>
#include <QKeyEvent>
#include <QMargins>
#include <QRegion>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/engine_number.h"
#include "platform/platform.h"

namespace rova::platform {

class QtForm final : public QWidget, public Form {
  public:
    // `numbers` gives the engine its number for window handles where the window system has none that
    // is unique among processes; it must outlive the form.
    QtForm(FormEvents& events, EngineNumber& numbers);

    void show() override;
    void hide() override;
    bool is_visible() const override { return m_shown; }
    void set_stay_on_top(bool on) override;
    void set_taskbar_entry(bool on) override;
    void set_no_activate(bool on) override;
    void set_parent_form(Form* parent) override;
    void move_to(int left, int top) override;
    void resize_to(int width, int height) override;
    int left() const override { return frame_rect().left; }
    int top() const override { return frame_rect().top; }
    int width() const override { return frame_rect().width; }
    int height() const override { return frame_rect().height; }
    void take_focus() override { QWidget::setFocus(); }
    void set_window_timer(int interval_ms) override;
    void show_canvas(Surface* canvas) override;
    void update_canvas() override {
        update();
        canvas_changed();
    }
    void paint_canvas_part(const Rect& source, const Rect& target) override;
    void set_motion_timer(bool on) override;

    // The window command's surface (qt_form_window.cpp).
    void set_title(std::string_view text) override;
    void set_tooltip(std::string_view text) override;
    bool set_icon(const std::string& file) override;
    MonitorInfo monitor() const override;
    std::uint64_t native_handle() override;
    void* toolkit_widget() override { return static_cast<QWidget*>(this); }
    void set_border_style(BorderStyle style) override;
    void set_border_icons(bool system, bool minimize, bool maximize, bool help) override;
    WindowState window_state() const override;
    void set_window_state(WindowState state) override;
    Rect frame_rect() const override;
    Rect client_rect() const override;
    void set_frame_rect(const Rect& outer) override;
    void keep_frame_place() override;
    void repaint_now() override;
    bool is_enabled() const override { return QWidget::isEnabled(); }
    void set_enabled(bool on) override { QWidget::setEnabled(on); }
    void raise_to_top() override;
    void lower_to_bottom() override;
    bool stack_below(std::uint64_t handle) override;
    void activate() override;
    void detach_events() override;

    // Outline, translucency, status icon and desktop bar (qt_form_outline.cpp, qt_form_bar.cpp).
    bool set_outline(const WindowOutline* outline) override;
    bool set_opacity(int alpha) override;
    void set_colour_key(std::optional<Colour> key) override;
    void set_click_through(bool on) override;
    void show_status_icon(std::string_view tip, const std::string& icon_file) override;
    void hide_status_icon() override;
    Rect desktop_bar_area() const override;
    void reserve_desktop_bar(std::optional<std::pair<BarEdge, Rect>> bar) override;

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
    // The outline with the key colour's pixels cut away, given to the window system as its mask.
    void apply_mask();
    // Called when the canvas may have changed: the key cut is made anew once the loop turns.
    void canvas_changed();
    void work_area_changed();
    QRect own_strut_free_area() const;

    void set_flag(Qt::WindowType flag, bool on);
    // New window flags without a new native window where the platform allows it; the outer rectangle
    // stays where it was.
    void change_flags(Qt::WindowFlags flags);
    // The frame's thickness as the window system reports it now; none for a child or a window that
    // is not on the screen yet.
    QMargins frame_margins() const;
    // Puts the client area where the outer rectangle wants it with the frame known now.
    void place_client_for(const Rect& outer);

    // Shows the window once it has a size. Qt keeps a window of no size off the screen and takes it
    // off again when a size becomes 0, telling the window manager so; a window manager that gets that
    // word together with the window's first map can lose the window for good.
    void show_when_sized();

    bool m_shown = false;      // shown as far as the engine knows, even while it has no size yet
    Rect m_placed;             // the outer rectangle as the engine last placed or sized it
    QMargins m_placed_margins; // the frame it was placed with

    FormEvents* m_events; // none once detached: the form reports nothing more
    EngineNumber* m_numbers;
    QTimer m_window_timer;
    QTimer m_motion_timer; // runs only while the window glides
    bool m_escape_held = false;
    Surface* m_canvas = nullptr; // the engine's; none: the form shows its background
    // A piece `paint_canvas_part` asked for, drawn over the canvas by the next paint only.
    QImage m_piece;
    QRect m_piece_target;

    QRegion m_outline; // empty: the whole rectangle
    bool m_has_outline = false;
    std::optional<Colour> m_key;
    bool m_key_pending = false; // a key cut is scheduled
    std::unique_ptr<QSystemTrayIcon> m_status_icon;
    std::optional<std::pair<BarEdge, Rect>> m_bar; // the reserved bar
    QRect m_bar_area; // the area the bar was placed in, to tell its own changes from others
    QMetaObject::Connection m_work_area_link;
};

// The Windows virtual-key code scripts see for a Qt key event.
int qt_virtual_key(const QKeyEvent& event);

} // namespace rova::platform
