/*
 * Reaches the X server behind the running Qt application through Qt's native X11 interface. Most
 * functions first ask display() and answer false, 0 or none when it is null, so nothing is sent
 * when there is no application or it is not on X11. x11_display_opens alone opens and closes a
 * connection of its own, named by DISPLAY. Key queries turn a Windows virtual-key code into
 * keysyms with keysyms_of, then into keycodes of the current keyboard mapping, and test those
 * keycodes in one snapshot of the keymap. Mouse buttons are read from the pointer's button mask
 * instead.
 */
#include "platform/qt_x11.h"

#include <QGuiApplication>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Xlib last: its macros (None, Bool, Status ...) clash with Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace rova::platform {

namespace {

// Null when no QGuiApplication exists or it does not run on X11; the Display returned is never
// closed here.
Display* display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The keysyms a virtual-key code stands for (two for the keys that exist on both sides).
std::array<KeySym, 2> keysyms_of(int vk) {
    // Letters map to lower-case keysyms, because the keycode does not depend on case: 'C' (0x43)
    // gives XK_a + 2, the keysym of c.
    if (vk >= 'A' && vk <= 'Z') return {static_cast<KeySym>(XK_a + (vk - 'A')), NoSymbol};
    if (vk >= '0' && vk <= '9') return {static_cast<KeySym>(XK_0 + (vk - '0')), NoSymbol};
    if (vk >= 0x60 && vk <= 0x69) return {static_cast<KeySym>(XK_KP_0 + (vk - 0x60)), NoSymbol};
    // 0x70 .. 0x87 is 24 codes, F1 to F24, which relies on the X function-key keysyms being
    // consecutive.
    if (vk >= 0x70 && vk <= 0x87) return {static_cast<KeySym>(XK_F1 + (vk - 0x70)), NoSymbol};
    switch (vk) {
    case 0x08:
        return {XK_BackSpace, NoSymbol};
    case 0x09:
        return {XK_Tab, NoSymbol};
    case 0x0D:
        // Generic codes list both keys, so either side (or the keypad Enter) counts as down; the
        // 0xA0 .. 0xA5 codes below name one side only.
        return {XK_Return, XK_KP_Enter};
    case 0x10:
        return {XK_Shift_L, XK_Shift_R};
    case 0x11:
        return {XK_Control_L, XK_Control_R};
    case 0x12:
        return {XK_Alt_L, XK_Alt_R};
    case 0x13:
        return {XK_Pause, NoSymbol};
    case 0x14:
        return {XK_Caps_Lock, NoSymbol};
    case 0x1B:
        return {XK_Escape, NoSymbol};
    case 0x20:
        return {XK_space, NoSymbol};
    case 0x21:
        return {XK_Prior, NoSymbol};
    case 0x22:
        return {XK_Next, NoSymbol};
    case 0x23:
        return {XK_End, NoSymbol};
    case 0x24:
        return {XK_Home, NoSymbol};
    case 0x25:
        return {XK_Left, NoSymbol};
    case 0x26:
        return {XK_Up, NoSymbol};
    case 0x27:
        return {XK_Right, NoSymbol};
    case 0x28:
        return {XK_Down, NoSymbol};
    case 0x2D:
        return {XK_Insert, NoSymbol};
    case 0x2E:
        return {XK_Delete, NoSymbol};
    case 0x5B:
        return {XK_Super_L, NoSymbol};
    case 0x5C:
        return {XK_Super_R, NoSymbol};
    case 0x90:
        return {XK_Num_Lock, NoSymbol};
    case 0x91:
        return {XK_Scroll_Lock, NoSymbol};
    case 0xA0:
        return {XK_Shift_L, NoSymbol};
    case 0xA1:
        return {XK_Shift_R, NoSymbol};
    case 0xA2:
        return {XK_Control_L, NoSymbol};
    case 0xA3:
        return {XK_Control_R, NoSymbol};
    case 0xA4:
        return {XK_Alt_L, NoSymbol};
    case 0xA5:
        return {XK_Alt_R, NoSymbol};
    default:
        // An unknown code has no keysym, so x11_key_down answers false for it rather than none.
        return {NoSymbol, NoSymbol};
    }
}

bool name_matches(Display* dpy, Window window, std::string_view title) {
    char* name = nullptr;
    bool match = false;
    // A window without a name makes XFetchName fail or give null, and it never matches; a fetched
    // name must be released with XFree.
    if (XFetchName(dpy, window, &name) && name) {
        match = std::string_view(name) == title;
        XFree(name);
    }
    return match;
}

} // namespace

bool x11_stack_below(std::uint64_t window, std::uint64_t sibling) {
    Display* dpy = display();
    // A zero id or a window stacked relative to itself is refused before any request is sent.
    if (!dpy || window == 0 || sibling == 0 || window == sibling) return false;
    XWindowChanges changes{};
    changes.sibling = static_cast<Window>(sibling);
    changes.stack_mode = Below;
    // The request is asynchronous, so true only means it was sent, not that the stacking took
    // effect.
    XConfigureWindow(dpy, static_cast<Window>(window), CWSibling | CWStackMode, &changes);
    XFlush(dpy);
    return true;
}

bool x11_display_opens() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    XCloseDisplay(dpy);
    return true;
}

std::uint64_t x11_find_window_by_title(std::string_view title) {
    Display* dpy = display();
    if (!dpy) return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the root's direct children are searched, not their descendants.
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return 0;
    std::uint64_t found = 0;
    // Topmost first, as a search of the desktop's windows finds them.
    for (unsigned int i = count; i > 0 && found == 0; --i) {
        // XQueryTree lists children from bottom to top, so counting down from count visits the
        // topmost first and the loop stops at the first match.
        if (name_matches(dpy, children[i - 1], title)) found = children[i - 1];
    }
    // children can be null when the root has no children.
    if (children) XFree(children);
    return found;
}

std::optional<bool> x11_key_down(int virtual_key) {
    Display* dpy = display();
    if (!dpy) return std::nullopt;
    // Codes 1, 2 and 4 are the left, right and middle buttons. Code 2 maps to Button3 and code 4
    // to Button2, because X numbers the right button 3.
    if (virtual_key == 1 || virtual_key == 2 || virtual_key == 4) {
        Window root = 0;
        Window child = 0;
        int root_x = 0, root_y = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &root_x, &root_y, &x, &y, &mask);
        const unsigned int button = virtual_key == 1   ? Button1Mask
                                    : virtual_key == 2 ? Button3Mask
                                                       : Button2Mask;
        return (mask & button) != 0;
    }
    char keys[32];
    // keys holds 256 bits, one per keycode: keycode 38 is bit 6 of byte 4.
    XQueryKeymap(dpy, keys);
    bool down = false;
    for (KeySym sym : keysyms_of(virtual_key)) {
        if (sym == NoSymbol) continue;
        // A keycode of 0 means no key in the current mapping produces the keysym, so that keysym
        // is skipped.
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) down = true;
    }
    return down;
}

std::optional<bool> x11_key_toggled(int virtual_key) {
    Display* dpy = display();
    // Only Caps Lock (0x14) and Num Lock (0x90) have a lock state. Any other code gives none, not
    // false.
    if (!dpy || (virtual_key != 0x14 && virtual_key != 0x90)) return std::nullopt;
    XkbStateRec state{};
    if (XkbGetState(dpy, XkbUseCoreKbd, &state) != Success) return std::nullopt;
    // Caps Lock is read from the core Lock modifier and Num Lock from Mod2, the modifier it is
    // commonly mapped to.
    const unsigned int mask = virtual_key == 0x14 ? LockMask : Mod2Mask;
    return (state.locked_mods & mask) != 0;
}

bool x11_connection_broken() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // No connection (not on X11) counts as not broken. xcb_connection_has_error stays nonzero once
    // the connection has failed.
    return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

std::optional<std::array<int, 2>> x11_window_origin(std::uint64_t window) {
    Display* x = display();
    if (x == nullptr || window == 0) return std::nullopt;
    int left = 0, top = 0;
    Window child = 0;
    // Translating the window's (0, 0) into root coordinates gives its corner as the server has it
    // now. This costs a round trip and gives none when the call fails.
    if (!XTranslateCoordinates(x, static_cast<Window>(window), DefaultRootWindow(x), 0, 0, &left, &top,
                               &child))
        return std::nullopt;
    return std::array<int, 2>{left, top};
}

} // namespace rova::platform
