// What the engine needs from the window system: forms, the event loop with its idle hook, message
// boxes, the clock and processes. Engine code includes only this header; the Qt implementation lives
// beside it.
#pragma once

#include "picture/surface.h"
#include "picture/window_outline.h"
#include "platform/desktop.h"
#include "platform/io_watch.h"
#include "platform/menus.h"
#include "platform/surface_painter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rova::platform {

enum class MouseButton { Left, Right, Middle };

// A rectangle in pixels: screen coordinates for a top-level window, the parent's for a child.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

struct MonitorInfo {
    Rect area;
    int index = 0; // the monitor's number among the screens
};

// What the window's status-area icon reports.
enum class StatusIconInput { LeftDown, LeftUp, LeftDoubleClick, RightDown, RightUp, RightDoubleClick, Move };

// The screen edge a desktop bar is docked on.
enum class BarEdge { Left = 0, Top = 1, Right = 2, Bottom = 3 };

enum class BorderStyle { Dialog, None, Single, Sizeable, SizeableTool, Tool };

// The window states as scripts number them.
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// What a form reports. The engine's window table implements it once per window.
class FormEvents {
  public:
    virtual ~FormEvents() = default;
    // `at` is the pointer inside the form, `screen` the same point on the screen as the pointer
    // event (or, at a release, the cursor) gives it: never the form's place plus `at`, which mixes two
    // geometries while the window moves.
    virtual void mouse_down(MouseButton button, Point at, Point screen) = 0;
    virtual void mouse_up(MouseButton button, Point at, Point screen) = 0;
    virtual void mouse_move(Point at, Point screen) = 0;
    virtual void double_click() = 0;
    virtual void wheel(bool up) = 0;
    virtual void key_down(int key, bool escape_held) = 0;
    virtual void key_press(char character) = 0;
    virtual void key_up(int key) = 0;
    virtual void mouse_enter() = 0;
    virtual void mouse_leave() = 0;
    // The user or the window manager asks to close the form; the form stays unless the engine frees it.
    virtual void close_requested() = 0;
    virtual void moved() = 0;
    virtual void resized() = 0;
    virtual void activated(bool active) = 0;
    virtual void window_timer() = 0;
    // A step of the form's motion timer (every 20 ms while it runs).
    virtual void motion_step() {}
    virtual void status_icon(StatusIconInput) {}
    // The work area or the screen changed for another reason than the form's own desktop bar.
    virtual void desktop_bar_moved() {}
};

// One frameless top-level (or child) window.
class Form {
  public:
    virtual ~Form() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool is_visible() const = 0;
    virtual void set_stay_on_top(bool on) = 0;
    // Without a taskbar entry the window is a tool window; hidden mode also never takes activation.
    virtual void set_taskbar_entry(bool on) = 0;
    virtual void set_no_activate(bool on) = 0;
    virtual void set_parent_form(Form* parent) = 0;
    // Geometry speaks of the outer rectangle, frame included (a frameless window's is its client
    // area): what a setter writes, the getters read back. `resize_to` alone sizes the client area.
    virtual void move_to(int left, int top) = 0;
    virtual void resize_to(int width, int height) = 0;
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void take_focus() = 0;
    // 0 stops the window timer.
    virtual void set_window_timer(int interval_ms) = 0;
    // The 20 ms motion timer; it runs only while the window glides.
    virtual void set_motion_timer(bool on) { (void)on; }

    // What the window command reaches. Each has a harmless default so that a form that does not offer
    // it still builds: setters do nothing, getters answer from the basic geometry.
    virtual void set_title(std::string_view) {}
    // Empty: no hint.
    virtual void set_tooltip(std::string_view) {}
    // False when the file holds no picture.
    virtual bool set_icon(const std::string&) { return false; }
    virtual MonitorInfo monitor() const { return {}; }
    // The native window id on X11, an id of the platform's own elsewhere; 0 when there is none.
    virtual std::uint64_t native_handle() { return 0; }
    // The toolkit's widget behind the form, for the platform layer's own modules (page views and editors go
    // inside it); none where the form has no such widget.
    virtual void* toolkit_widget() { return nullptr; }
    virtual void set_border_style(BorderStyle) {}
    virtual void set_border_icons(bool /*system*/, bool /*minimize*/, bool /*maximize*/, bool /*help*/) {}
    virtual WindowState window_state() const { return WindowState::Normal; }
    virtual void set_window_state(WindowState) {}
    // The window with its frame, and its client area in the same coordinates.
    virtual Rect frame_rect() const { return {left(), top(), width(), height()}; }
    virtual Rect client_rect() const { return frame_rect(); }
    // Places and sizes the outer rectangle at once.
    virtual void set_frame_rect(const Rect& outer) {
        move_to(outer.left, outer.top);
        resize_to(outer.width, outer.height);
    }
    // A frame that comes or changes after the window was placed (a window manager framing it once it
    // is shown, a new border style) must not shift the window: this puts the outer rectangle back
    // where it was placed, once per change of the frame. The idle pass calls it for every window;
    // nothing happens when the frame did not change.
    virtual void keep_frame_place() {}
    virtual void repaint_now() {}
    virtual bool is_enabled() const { return true; }
    virtual void set_enabled(bool) {}
    // Stacking, never moving, sizing or activating the window.
    virtual void raise_to_top() {}
    virtual void lower_to_bottom() {}
    // Places the window directly behind the native window; false when that cannot be done.
    virtual bool stack_below(std::uint64_t /*handle*/) { return false; }
    // Makes the window the active (foreground) window.
    virtual void activate() {}
    // After this the form reports nothing more: its events object may go before the form does.
    virtual void detach_events() {}
    // The picture the form shows: its paint draws the surface's rows at the top left; none shows the
    // form's background. The surface must stay alive until another one (or none) is given.
    virtual void show_canvas(Surface* canvas) { (void)canvas; }
    // Schedules a repaint of the whole form from its canvas.
    virtual void update_canvas() {}
    // Paints the source rectangle of the canvas, stretched to the target rectangle, onto the window
    // once; the next repaint shows the whole canvas again.
    virtual void paint_canvas_part(const Rect& source, const Rect& target) { (void)source, (void)target; }

    // Outline and translucency. The outline limits what is shown and what takes the mouse; none makes
    // the window rectangular again. False when the window system cannot take it (nothing changed).
    virtual bool set_outline(const WindowOutline* outline) { return outline == nullptr; }
    // 0 invisible .. 255 opaque. False (nothing changed) when the platform has no window opacity.
    virtual bool set_opacity(int alpha) {
        (void)alpha;
        return false;
    }
    // The canvas's pixels of the key colour are cut from the outline, anew whenever the canvas changes;
    // none: nothing is cut.
    virtual void set_colour_key(std::optional<Colour> key) { (void)key; }
    // Clicks pass through the window to whatever lies below it.
    virtual void set_click_through(bool on) { (void)on; }

    // The window's icon in the status area, its tip (already cut to the length shown) and picture file;
    // a file without a picture shows an empty icon. A second call changes the same icon.
    virtual void show_status_icon(std::string_view tip, const std::string& icon_file) {
        (void)tip, (void)icon_file;
    }
    virtual void hide_status_icon() {}

    // Desktop bars. The area the bar may take on the screen: the work area without what the form's own
    // bar reserves.
    virtual Rect desktop_bar_area() const { return monitor().area; }
    // Reserves the rectangle on the edge (nothing reserved for an empty one); none removes the
    // reservation.
    virtual void reserve_desktop_bar(std::optional<std::pair<BarEdge, Rect>> bar) { (void)bar; }
};

// Input and window changes seen anywhere in the application, before they reach a form.
enum class GlobalInput {
    MouseActivate, // a click into a window that was not active
    MouseMove,
    LeftDown,
    LeftUp,
    LeftDoubleClick,
    RightDown,
    RightUp,
    RightDoubleClick,
    KeyDown, // also each auto-repeat
    KeyUp,
    WindowMoved, // a window's position changed
};

// What the application as a whole reports. The engine installs one with its main window.
class ApplicationEvents {
  public:
    virtual ~ApplicationEvents() = default;
    // `key` is the virtual-key code for key input, 0 otherwise.
    virtual void global_input(GlobalInput kind, int key) = 0;
    virtual void active_changed(bool active) = 0; // the application gained or lost activation
    virtual void minimized() = 0;
    virtual void restored() = 0;
    virtual void display_changed() = 0;   // a screen came, went or changed its size
    virtual void work_area_changed() = 0; // the desktop's free area changed (panels moved)
    virtual void session_ending() = 0;    // the user's session ends
    // An exception escaped a handler; `what` is its message. The loop goes on.
    virtual void exception_escaped(std::string_view what) = 0;
};

// Answers of a message box, as scripts see them.
enum class BoxAnswer { Failed = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct DialogRequest {
    std::string caption;
    std::string text;
    int buttons = 0; // 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel
    int default_button = 1; // 1..3
};

class ScreenAccess;
class ExternalWindows;
class TreeView;
class TreeViewEvents;
class InputBox;
class InputBoxEvents;

class Platform {
  public:
    virtual ~Platform() = default;

    // The event loop. `idle` runs each time the loop is about to wait; it answers how many milliseconds
    // may pass before it must run again (-1: only when something else happens, 0: at once).
    virtual void set_idle_hook(std::function<long()> idle) = 0;
    virtual void run_loop() = 0;
    virtual void quit_loop() = 0; // the loop ends; before it runs, it ends at once
    // The loop and every loop nested in it (an open box) end at once, and no box waits for an answer
    // until they have: for a run that must end now.
    virtual void end_every_loop() { quit_loop(); }
    // Runs the function on the loop's thread; callable from any thread.
    virtual void post(std::function<void()> work) = 0;
    // Lets the loop handle what is waiting, then returns.
    virtual void process_events() = 0;

    // The process is asked to end (SIGTERM, SIGINT, SIGHUP). `request` runs on a thread of the
    // platform's own, also while a handler runs on the loop's thread, so it may only set flags and post
    // work. A request that came while no hook was set reaches the next hook at once. None: removes the
    // hook; when the call returns, the old hook runs no more.
    virtual void set_stop_request_hook(std::function<void()> request) { (void)request; }
    // The connection to the display is lost. `ending` runs on the loop's thread, inside the window
    // system's own handling, and the process ends when it returns (Qt's xcb platform exits). From then
    // on boxes print their text, dialogs take their default answer and no loop runs again.
    virtual void set_display_lost_hook(std::function<void()> ending) { (void)ending; }

    virtual std::unique_ptr<Form> create_form(FormEvents& events) = 0;
    // A menu for bars and pop-ups (platform/menus.h); none where no window system runs.
    virtual std::unique_ptr<Menu> create_menu(MenuEvents& /*events*/) { return nullptr; }
    // The tree view and the input box of a form, hidden; none where the platform has no controls. The
    // control belongs to the form and goes with it; `events` must outlive it or be detached first.
    virtual TreeView* create_tree_view(Form& /*form*/, TreeViewEvents& /*events*/) { return nullptr; }
    virtual InputBox* create_input_box(Form& /*form*/, InputBoxEvents& /*events*/) { return nullptr; }
    // A watch for sockets that is served by this loop (the network transfers and datagrams).
    virtual std::unique_ptr<IoWatch> create_io_watch() { return make_poll_io_watch(); }
    // Draws shapes and text on surfaces; none where no window system runs.
    virtual SurfacePainter* painter() { return nullptr; }
    // Frees a form that may be inside one of its own handlers: it is hidden at once and goes later.
    virtual void retire_form(std::unique_ptr<Form> form) { form.reset(); }
    // The native handle of the top-level window at the screen point, or 0.
    virtual std::uint64_t top_level_at(int /*x*/, int /*y*/) const { return 0; }
    // A top-level window whose caption is the text (the engine's own first), or 0.
    virtual std::uint64_t find_window_by_title(std::string_view /*title*/) const { return 0; }
    // The key's state as the window system sees it now (virtual-key code); none without one.
    virtual std::optional<bool> key_down_now(int /*virtual_key*/) const { return std::nullopt; }
    virtual std::optional<bool> key_toggled(int /*virtual_key*/) const { return std::nullopt; }

    // Installs the application-wide handlers (none: removes them). The object outlives the loop's use.
    virtual void set_application_events(ApplicationEvents* events) { (void)events; }

    // A modal box with the text (line breaks already in place) and an OK button.
    virtual void message_box(std::string_view text) = 0;
    // Boxes, clipboard, message loop and sound for the `system` commands.
    virtual Desktop& desktop() = 0;
    virtual BoxAnswer dialog(const DialogRequest& request) = 0;

    // The class every window made from now on carries (WM_CLASS on X11), so the desktop tells objects
    // apart.
    virtual void set_window_class(std::string_view) {}
    virtual void set_application_title(std::string_view title) = 0;
    virtual std::string application_title() const = 0;
    virtual bool set_application_icon(const std::string& file) = 0;
    virtual void minimize_all() = 0;
    virtual void restore_all() = 0;
    virtual int screen_width() const = 0;
    virtual int screen_height() const = 0;
    // Something draws translucent windows (a compositing manager runs).
    virtual bool compositor_running() const { return false; }

    // The display and the pointer, and other programs' windows; none where the platform has none.
    virtual ScreenAccess* screen() { return nullptr; }
    virtual ExternalWindows* external_windows() { return nullptr; }
    // `ready` runs on the loop's thread whenever the descriptor has something to read, until
    // stop_watching(fd); the loop waits for it without a timer.
    virtual void watch_readable(int /*fd*/, std::function<void()> /*ready*/) {}
    virtual void stop_watching(int /*fd*/) {}

    // Starts a program with the arguments, without a shell, like every child of the engine (no
    // descriptor but the standard three, default signal handling). The platform reaps it once it has
    // ended, and no other child. The process id, or -1.
    virtual long start_process(const std::string& program, const std::vector<std::string>& arguments) = 0;

    // Makes the application-wide shared drawing context a web engine needs before it is loaded. It is
    // not made at start-up: that would load the GL driver into every object. False where the platform
    // has no such context.
    virtual bool prepare_shared_drawing() { return false; }
};

} // namespace rova::platform
