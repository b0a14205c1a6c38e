// What the `browser` commands need from a web engine: a page view hosted inside a form, its
// navigation with notifications, and questions put to the loaded page. The engine lives in a module of
// its own (see browser_module.h), loaded at the first command that needs a view, so an object that
// never shows a page never maps it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

namespace rova::platform {

class Form;

// How a navigation came about.
enum class NavigationKind { Link, Typed, Form, BackForward, Reload, Redirect, Other };

struct NavigationRequest {
    std::string url;
    NavigationKind kind = NavigationKind::Other;
    bool main_frame = true;
    // The person clicked or pressed a key in the view just before: a page script alone cannot set it.
    bool user_activated = false;
};

// A picture of a view: rows of blue, green, red, unused bytes, top row first, without padding.
struct ViewPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// What a view reports, always on the loop's thread. `before_navigate` and `new_window` answer at once;
// the others may raise events.
class BrowserViewEvents {
  public:
    virtual ~BrowserViewEvents() = default;
    // True lets the navigation go on. Called for every scheme, `vop:` and `mailto:` included.
    virtual bool before_navigate(const NavigationRequest& request) = 0;
    virtual void load_started() = 0;
    // The main frame finished loading: `ok`, or failed with an HTTP status (`status` > 0) or a network
    // error (negative). A navigation the engine refused or the person stopped ends with `cancelled`.
    virtual void load_finished(const std::string& url, bool ok, bool cancelled, int status) = 0;
    virtual void status_text(const std::string& text) = 0;
    virtual void title_changed(const std::string& title) = 0;
    virtual void progress(int percent) = 0;
    // True lets the page open a window of its own.
    virtual bool new_window() = 0;
    virtual void download_started() = 0;
    virtual void download_finished() = 0;
    // The page asked to place or size the window it lives in.
    virtual void host_resize_requested() = 0;
    // The page's renderer ended: there is no document until the next navigation.
    virtual void renderer_gone() = 0;
    // The view went with the form it lived in: the view does nothing from now on.
    virtual void view_gone() = 0;
};

// The world a page question runs in: the page's own (its globals and whatever it redefined) or one of
// the engine's own that shares only the document.
enum class PageWorld { Page, Isolated };

class BrowserView {
  public:
    virtual ~BrowserView() = default;
    virtual bool has_view() const = 0;
    virtual void set_geometry(int left, int top, int width, int height) = 0;
    virtual void set_visible(bool visible) = 0;
    virtual void set_scroll_bars(bool visible) = 0;
    // True when the view shows the screen point (nothing of another window lies on top there).
    virtual bool covers(int screen_x, int screen_y) const = 0;
    virtual void set_background(std::uint32_t rgb) = 0; // 0xRRGGBB
    virtual void repaint() = 0;
    // Extra headers are "Name: value" lines separated by CR LF.
    virtual void navigate(const std::string& url, const std::string& headers, bool no_cache) = 0;
    // Runs the loop until the navigation started last has ended or `timeout_ms` passed. True when it ended.
    virtual bool wait_for_load(int timeout_ms) = 0;
    virtual bool is_loading() const = 0;
    virtual std::string url() const = 0;
    virtual void go_back() = 0;
    virtual void go_forward() = 0;
    virtual void go_home() = 0;
    virtual void stop() = 0;
    virtual void reload(bool bypass_cache) = 0;
    virtual void set_zoom(double factor) = 0;
    virtual void set_offline(bool offline) = 0;
    virtual void print() = 0;
    virtual void save_as() = 0;
    // Runs `script` (an expression of the engine's own, never page text) applied to the JSON array
    // `json_arguments` and waits for its answer at most `timeout_ms`, running the loop meanwhile. The
    // answer as JSON text; none when there is no document, the page did not answer in time or the
    // answer is no text. A late answer is dropped.
    virtual std::optional<std::string> ask_page(PageWorld world, std::string_view script,
                                                std::string_view json_arguments, int timeout_ms) = 0;
    // The view's current picture, as wide and high as the view; none without a view.
    virtual std::optional<ViewPicture> grab() = 0;
    // The native handle of the window the view draws into; 0 without a view.
    virtual std::uint64_t handle() const = 0;
};

class BrowserBackend {
  public:
    virtual ~BrowserBackend() = default;
    // A view inside the form, or a viewless one when the form offers no widget. The events object
    // outlives the view.
    virtual std::unique_ptr<BrowserView> make_view(Form* parent, BrowserViewEvents& events) = 0;
    // Read at each mouse and key press in a view: 0 swallows every right click, 1 every right click in
    // a page, 2 all but those on a text field, anything else none.
    virtual void set_right_click_mode_source(std::function<int()> mode) = 0;
};

} // namespace rova::platform
