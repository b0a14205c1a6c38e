// Other programs' windows through the window manager: the client list, names and classes, the active
// window, close and activation requests (EWMH, with ICCCM where no EWMH manager runs). A client is
// asked, never killed.
#include "platform/qt_external_windows.h"

#include <QGuiApplication>
#include <string>
#include <vector>

// Xlib last: its macros (None, Bool, Status ...) clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace rova::platform {

namespace {

// Null when there is no application or it is not running on X11; each method then reports nothing
// found, 0 or false.
Display* x_display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// A window property's items (8, 16 or 32 bits as the server gives them; 32-bit items as longs).
struct Property {
    // The bytes as the server returned them, items × unit size long.
    std::vector<unsigned char> bytes;
    int format = 0;
    unsigned long items = 0;
    bool found = false;
};

Property read_property(Display* display, Window window, Atom name, Atom type) {
    Property property;
    Atom actual = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Errors (a window that is gone) come back as a failed status: the application's X error handler
    // ignores them.
    if (XGetWindowProperty(display, window, name, 0, 1 << 20, False, type, &actual, &property.format,
                           &property.items, &after, &data) != Success) {
        return property;
    }
    // actual is None (0) when the property does not exist, which leaves found false.
    if (data && actual != 0) {
        // Xlib returns 32-bit items as longs, so where long is 8 bytes, four format-32 items copy
        // 32 bytes.
        const std::size_t unit =
            property.format == 32 ? sizeof(long) : static_cast<std::size_t>(property.format / 8);
        property.bytes.assign(data, data + property.items * unit);
        property.found = true;
    }
    if (data) XFree(data);
    return property;
}

std::vector<unsigned long> longs_of(const Property& property) {
    std::vector<unsigned long> values;
    // Properties of format 8 or 16 give an empty list.
    if (property.format != 32) return values;
    const auto* items = reinterpret_cast<const unsigned long*>(property.bytes.data());
    values.assign(items, items + property.items);
    return values;
}

Atom atom(Display* display, const char* name) {
    // Passing False makes the server create a missing atom instead of returning None.
    return XInternAtom(display, name, False);
}

class X11ExternalWindows final : public ExternalWindows {
  public:
    std::uint64_t find(std::string_view title, std::string_view window_class) const override {
        Display* display = x_display();
        if (!display) return 0;
        // Only windows on the manager's client list are searched, and the first match wins;
        // without that list nothing is found.
        for (Window window : clients(display)) {
            if (title_of(display, window) != title) continue;
            // An empty class accepts any window whose title matches exactly.
            if (!window_class.empty() && !has_class(display, window, window_class)) continue;
            return window;
        }
        return 0;
    }

    bool exists(std::uint64_t handle) const override {
        Display* display = x_display();
        XWindowAttributes attributes;
        // XGetWindowAttributes returns a zero status for a window that no longer exists; handle 0
        // is refused before the server is asked.
        return display && handle != 0 &&
               XGetWindowAttributes(display, static_cast<Window>(handle), &attributes);
    }

    std::string title(std::uint64_t handle) const override {
        Display* display = x_display();
        if (!display || !exists(handle)) return {};
        return title_of(display, static_cast<Window>(handle));
    }

    bool is_visible(std::uint64_t handle) const override {
        Display* display = x_display();
        XWindowAttributes attributes;
        if (!display || handle == 0 ||
            !XGetWindowAttributes(display, static_cast<Window>(handle), &attributes))
            return false;
        // IsViewable needs the window and all its ancestors to be mapped; mapped windows with an
        // unmapped ancestor count as hidden.
        return attributes.map_state == IsViewable;
    }

    bool is_enabled(std::uint64_t handle) const override {
        // X has no disabled windows: a window takes input when it exists and asks for none of it to be
        // refused (a modal dialog of its own would be a separate window).
        return exists(handle);
    }

    bool is_iconic(std::uint64_t handle) const override {
        Display* display = x_display();
        if (!display || !exists(handle)) return false;
        const auto window = static_cast<Window>(handle);
        const Atom wm_state = atom(display, "WM_STATE");
        const Property state = read_property(display, window, wm_state, wm_state);
        // The ICCCM state comes first: its first item is the window's state.
        if (state.found && state.format == 32 && state.items >= 1 && longs_of(state)[0] == IconicState)
            return true;
        const Atom hidden = atom(display, "_NET_WM_STATE_HIDDEN");
        // Without ICCCM iconic state, the EWMH hidden flag in _NET_WM_STATE also counts as iconic.
        for (unsigned long value :
             longs_of(read_property(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM)))
            if (value == hidden) return true;
        return false;
    }

    std::optional<Rect> geometry(std::uint64_t handle) const override {
        Display* display = x_display();
        XWindowAttributes attributes;
        if (!display || handle == 0 ||
            !XGetWindowAttributes(display, static_cast<Window>(handle), &attributes))
            return std::nullopt;
        int x = 0, y = 0;
        Window child = 0;
        // Translating the point 0,0 of the window gives its origin in root coordinates.
        XTranslateCoordinates(display, static_cast<Window>(handle), DefaultRootWindow(display), 0, 0, &x, &y,
                              &child);
        Rect outer{x, y, attributes.width, attributes.height};
        // The frame the window manager drew around it: left, right, top, bottom.
        const std::vector<unsigned long> frame = longs_of(read_property(
            display, static_cast<Window>(handle), atom(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL));
        // For a 640×480 window at 100,50 with extents 2, 2, 30, 2, the result is 98,20 and
        // 644×512.
        if (frame.size() == 4) {
            outer.left -= static_cast<int>(frame[0]);
            outer.top -= static_cast<int>(frame[2]);
            outer.width += static_cast<int>(frame[0] + frame[1]);
            outer.height += static_cast<int>(frame[2] + frame[3]);
        }
        return outer;
    }

    std::uint64_t window_at(int x, int y) const override {
        Display* display = x_display();
        if (!display) return 0;
        const Window root = DefaultRootWindow(display);
        const Atom wm_state = atom(display, "WM_STATE");
        // From the root down to the window that carries WM_STATE: the client, inside its frame.
        Window current = root;
        Window top_level = 0;
        // At most 32 levels; each step translates the root point into current to find the child
        // that contains it.
        for (int depth = 0; depth < 32; ++depth) {
            int local_x = 0, local_y = 0;
            Window child = 0;
            // The walk stops when the point lies in no child, or when the translation fails.
            if (!XTranslateCoordinates(display, root, current, x, y, &local_x, &local_y, &child) ||
                child == 0)
                break;
            // The first child below the root is kept as the answer for when no window carrying
            // WM_STATE is found.
            if (top_level == 0) top_level = child;
            if (read_property(display, child, wm_state, wm_state).found) return child;
            current = child;
        }
        // Over the bare desktop no child is found, and the root itself is returned.
        return top_level != 0 ? top_level : root;
    }

    std::uint64_t foreground() const override {
        Display* display = x_display();
        if (!display) return 0;
        const std::vector<unsigned long> active = longs_of(read_property(
            display, DefaultRootWindow(display), atom(display, "_NET_ACTIVE_WINDOW"), XA_WINDOW));
        // _NET_ACTIVE_WINDOW exists only under an EWMH manager; otherwise the X input focus stands
        // in for it.
        if (!active.empty()) return active[0];
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus > 1 ? focus : 0; // None and PointerRoot are no window
    }

    std::uint64_t desktop() const override {
        Display* display = x_display();
        return display ? DefaultRootWindow(display) : 0;
    }

    bool activate(std::uint64_t handle) override {
        Display* display = x_display();
        if (!display || !exists(handle)) return false;
        // Mapping and raising comes first so a window that is not mapped can be shown; the
        // manager's activation request follows.
        XMapRaised(display, static_cast<Window>(handle));
        // Source indication 2: a pager, which the window manager obeys without focus-stealing checks.
        client_message(display, static_cast<Window>(handle), "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
        XFlush(display);
        return true;
    }

    bool restore(std::uint64_t handle) override {
        Display* display = x_display();
        if (!display || !exists(handle)) return false;
        // A window that is not iconic counts as restored already, and nothing is sent.
        if (!is_iconic(handle)) return true;
        // Mapping an iconic window asks for its normal state (ICCCM); EWMH managers take the activation.
        XMapWindow(display, static_cast<Window>(handle));
        client_message(display, static_cast<Window>(handle), "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
        XFlush(display);
        return true;
    }

    bool request_close(std::uint64_t handle) override {
        Display* display = x_display();
        if (!display || !exists(handle)) return false;
        const auto window = static_cast<Window>(handle);
        if (has_ewmh_manager(display)) {
            // _NET_CLOSE_WINDOW takes the timestamp first, then source indication 2, as for
            // activation.
            client_message(display, window, "_NET_CLOSE_WINDOW", {CurrentTime, 2, 0});
        } else {
            // No manager to ask: the window's own close protocol, when it has one.
            const Atom delete_window = atom(display, "WM_DELETE_WINDOW");
            Atom* protocols = nullptr;
            int count = 0;
            bool speaks = false;
            // The window speaks the protocol when WM_DELETE_WINDOW is among its listed
            // WM_PROTOCOLS.
            if (XGetWMProtocols(display, window, &protocols, &count)) {
                for (int i = 0; i < count; ++i)
                    speaks = speaks || protocols[i] == delete_window;
                XFree(protocols);
            }
            // A window without WM_DELETE_WINDOW is left alone and the result is false.
            if (!speaks) return false;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = atom(display, "WM_PROTOCOLS");
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(delete_window);
            event.xclient.data.l[1] = CurrentTime;
            // With an empty event mask the event goes to the client that created the window.
            XSendEvent(display, window, False, NoEventMask, &event);
        }
        // The flush sends the queued requests before returning, since nothing else here waits on
        // the server.
        XFlush(display);
        return true;
    }

  private:
    // The manager's list of the windows it manages, read from the root; it is empty when no EWMH
    // manager publishes one.
    static std::vector<Window> clients(Display* display) {
        std::vector<Window> windows;
        for (unsigned long value : longs_of(read_property(display, DefaultRootWindow(display),
                                                          atom(display, "_NET_CLIENT_LIST"), XA_WINDOW)))
            windows.push_back(static_cast<Window>(value));
        return windows;
    }

    static std::string title_of(Display* display, Window window) {
        const Property name =
            read_property(display, window, atom(display, "_NET_WM_NAME"), atom(display, "UTF8_STRING"));
        // The UTF-8 _NET_WM_NAME is preferred and returned byte for byte.
        if (name.found && name.format == 8) return std::string(name.bytes.begin(), name.bytes.end());
        // The fallback is WM_NAME of any type, with its bytes unconverted, so a name in another
        // encoding passes through as it is.
        const Property legacy = read_property(display, window, XA_WM_NAME, AnyPropertyType);
        if (legacy.found && legacy.format == 8) return std::string(legacy.bytes.begin(), legacy.bytes.end());
        return {};
    }

    static bool has_class(Display* display, Window window, std::string_view wanted) {
        const Property hint = read_property(display, window, XA_WM_CLASS, XA_STRING);
        if (!hint.found || hint.format != 8) return false;
        // Instance and class, each ended by a zero byte.
        std::string_view both(reinterpret_cast<const char*>(hint.bytes.data()), hint.bytes.size());
        while (!both.empty()) {
            const auto end = both.find('\0');
            if (both.substr(0, end) == wanted) return true;
            // A last piece without a closing zero byte is still compared before the loop ends.
            if (end == std::string_view::npos) break;
            both.remove_prefix(end + 1);
        }
        return false;
    }

    static bool has_ewmh_manager(Display* display) {
        // The presence of _NET_SUPPORTING_WM_CHECK on the root is all that is taken as proof that
        // an EWMH manager is running.
        return !longs_of(read_property(display, DefaultRootWindow(display),
                                       atom(display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW))
                    .empty();
    }

    static void client_message(Display* display, Window window, const char* type,
                               std::initializer_list<long> data) {
        // Value-initialisation leaves the unused data slots at zero.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom(display, type);
        event.xclient.format = 32;
        int i = 0;
        // data.l holds five longs; each caller passes three.
        for (long value : data)
            event.xclient.data.l[i++] = value;
        // EWMH requests go to the root with these masks, where the window manager selects
        // substructure redirection and so receives them.
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
};

} // namespace

std::unique_ptr<ExternalWindows> make_x11_external_windows() {
    return std::make_unique<X11ExternalWindows>();
}

} // namespace rova::platform
