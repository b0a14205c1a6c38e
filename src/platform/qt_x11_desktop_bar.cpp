// EWMH struts for desktop bars and the compositor's presence: what the X server holds for a window
// that reserves an edge of the screen, and whether anything draws translucent windows.
#include <QGuiApplication>
#include <string>

#include "platform/qt_x11.h"

// Xlib last: its macros clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace rova::platform {

namespace {

Display* x_display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

bool x11_set_struts(std::uint64_t window, const std::array<long, 12>& partial) {
    Display* dpy = x_display();
    if (!dpy || window == 0) return false;
    const Atom partial_atom = XInternAtom(dpy, "_NET_WM_STRUT_PARTIAL", False);
    const Atom strut_atom = XInternAtom(dpy, "_NET_WM_STRUT", False);
    // Format 32 properties are passed as longs, whatever their size on the wire.
    XChangeProperty(dpy, static_cast<Window>(window), partial_atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(partial.data()), 12);
    XChangeProperty(dpy, static_cast<Window>(window), strut_atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(partial.data()), 4);
    XFlush(dpy);
    return true;
}

void x11_remove_struts(std::uint64_t window) {
    Display* dpy = x_display();
    if (!dpy || window == 0) return;
    XDeleteProperty(dpy, static_cast<Window>(window), XInternAtom(dpy, "_NET_WM_STRUT_PARTIAL", False));
    XDeleteProperty(dpy, static_cast<Window>(window), XInternAtom(dpy, "_NET_WM_STRUT", False));
    XFlush(dpy);
}

bool x11_compositor_running() {
    Display* dpy = x_display();
    if (!dpy) return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
    return XGetSelectionOwner(dpy, XInternAtom(dpy, name.c_str(), False)) != 0;
}

} // namespace rova::platform
