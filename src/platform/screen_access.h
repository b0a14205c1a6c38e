// The display and the pointer as the `screen` and `mouse` commands reach them: monitors, the work area,
// screen pixels and copies, display modes, the pointer's place, shape and visibility, and synthesised
// clicks. Every member answers "cannot" (false, -1, none, an empty list) where the window system offers
// nothing, so a platform without one still builds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/pixel_rows.h"
#include "platform/platform.h"

namespace rova::platform {

// Pointer shapes by the numbers scripts know them by (0 the arrow, 100 the loaded pointer).
enum class PointerShape {
    Arrow = 0,
    Hand = -21,
    Busy = -11,
    Help = -20,
    Hidden = -1,
    Forbidden = -13,
    SizeHorizontal = -9,
    SizeVertical = -7,
    SizeDiagonalDown = -8, // north-west to south-east
    SizeDiagonalUp = -6,   // north-east to south-west
    TextBeam = -4,
    Loaded = 100,
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits = 24;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

class ScreenAccess {
  public:
    virtual ~ScreenAccess() = default;

    virtual int monitor_count() const { return 0; }
    // None for a number outside 0 .. count - 1.
    virtual std::optional<Rect> monitor_rect(int /*index*/) const { return std::nullopt; }
    // The primary screen, and its part free of panels and bars.
    virtual Rect primary_rect() const { return {}; }
    virtual Rect work_area() const { return primary_rect(); }

    // One screen pixel as 0x00BBGGRR; -1 outside the screen or when it cannot be read.
    virtual std::int32_t pixel(int /*x*/, int /*y*/) const { return -1; }
    // Copies the screen area of `width` x `height` at (x, y) into `target` at (dx, dy), cut off at the
    // target's edges; screen pixels outside the screen land black. False when nothing could be read.
    virtual bool copy_area(int /*x*/, int /*y*/, int /*width*/, int /*height*/, const PixelRows& /*target*/,
                           int /*dx*/, int /*dy*/) const {
        return false;
    }

    // The primary output's modes, in the order the system lists them.
    virtual std::vector<DisplayMode> display_modes() const { return {}; }
    // Switches the primary output to that mode; the first change remembers the mode it replaced.
    virtual bool set_display_mode(const DisplayMode& /*mode*/) { return false; }
    // Back to the mode before the first change; nothing when there was none.
    virtual void restore_display_mode() {}

    virtual std::optional<ScreenPoint> pointer() const { return std::nullopt; }
    virtual void move_pointer(int /*x*/, int /*y*/) {}
    // The engine-wide shape over every window's own; Arrow gives each window its own back.
    virtual void set_global_shape(PointerShape /*shape*/) {}
    virtual void set_form_shape(Form& /*form*/, PointerShape /*shape*/) {}
    // Loads a .cur (or the first frame of an .ani) as the Loaded shape; false leaves it empty.
    virtual bool load_pointer(const std::string& /*file*/) { return false; }
    // Shown or hidden on the whole screen, as the engine's show counter decides.
    virtual void set_pointer_hidden(bool /*hidden*/) {}
    // One synthesised press or release at the pointer's place.
    virtual void press_button(MouseButton /*button*/, bool /*down*/) {}

    // Every exit path: buttons this engine pressed are released, a changed display mode goes back, a
    // hidden pointer is shown.
    virtual void undo_changes() {}
};

} // namespace rova::platform
