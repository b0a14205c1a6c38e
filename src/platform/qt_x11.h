// The few things the window command needs from the X server itself: stacking next to a foreign
// window, finding a window by caption and the live keyboard state. Every function answers "cannot"
// (false, 0 or none) when the application does not run on X11.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rova::platform {

// The X server named by DISPLAY accepts a connection (asked before the application exists).
bool x11_display_opens();
// Places `window` directly below `sibling` in the stacking order (both top-level windows).
bool x11_stack_below(std::uint64_t window, std::uint64_t sibling);
// A top-level window of the display whose name is the text, or 0.
std::uint64_t x11_find_window_by_title(std::string_view title);
// Windows virtual-key codes, mouse buttons 1, 2 and 4 included.
std::optional<bool> x11_key_down(int virtual_key);
// Caps Lock and Num Lock; none for other keys.
std::optional<bool> x11_key_toggled(int virtual_key);
// The application's X connection has failed (the server went away).
bool x11_connection_broken();
// Where the window's top-left corner is on the screen, asked of the X server (not the place Qt last
// heard of); none off X11.
std::optional<std::array<int, 2>> x11_window_origin(std::uint64_t window);

// Desktop bars (qt_x11_desktop_bar.cpp): _NET_WM_STRUT_PARTIAL with these twelve values and
// _NET_WM_STRUT with its first four; removing deletes both.
bool x11_set_struts(std::uint64_t window, const std::array<long, 12>& partial);
void x11_remove_struts(std::uint64_t window);
// A compositing manager holds the screen's _NET_WM_CM_Sn selection.
bool x11_compositor_running();

} // namespace rova::platform
