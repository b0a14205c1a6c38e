// Other programs' windows, by the native handle (an X window id on X11): finding, reading and asking
// them to activate, restore or close, through the window manager. A client is never killed. Every
// member answers "cannot" (0, false, none) where the window system offers nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace rova::platform {

class ExternalWindows {
  public:
    virtual ~ExternalWindows() = default;

    // A managed top-level window with exactly this title and, when `window_class` is not empty, this
    // class (either half of the class hint); 0 when none.
    virtual std::uint64_t find(std::string_view /*title*/, std::string_view /*window_class*/) const {
        return 0;
    }
    virtual bool exists(std::uint64_t /*handle*/) const { return false; }
    virtual std::string title(std::uint64_t /*handle*/) const { return {}; }
    virtual bool is_visible(std::uint64_t /*handle*/) const { return false; }
    virtual bool is_enabled(std::uint64_t /*handle*/) const { return false; }
    virtual bool is_iconic(std::uint64_t /*handle*/) const { return false; }
    // The outer rectangle, frame included, in screen coordinates.
    virtual std::optional<Rect> geometry(std::uint64_t /*handle*/) const { return std::nullopt; }
    // The client window under the screen point; the desktop's handle over the bare desktop.
    virtual std::uint64_t window_at(int /*x*/, int /*y*/) const { return 0; }
    virtual std::uint64_t foreground() const { return 0; }
    virtual std::uint64_t desktop() const { return 0; }

    // Brings the window up, restored, and gives it the input focus.
    virtual bool activate(std::uint64_t /*handle*/) { return false; }
    virtual bool restore(std::uint64_t /*handle*/) { return false; }
    // Asks the window to close, as its close button would.
    virtual bool request_close(std::uint64_t /*handle*/) { return false; }
};

} // namespace rova::platform
