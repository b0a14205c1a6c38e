// What the controls a script window carries (the input box, the tree view) have in common: their place
// in the window's client area and their look. Colours are colour numbers (0x00BBGGRR).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace rova::platform {

class Control {
  public:
    virtual ~Control() = default;
    // After this the control reports nothing more.
    virtual void detach_events() = 0;

    virtual void set_visible(bool on) = 0;
    virtual bool is_visible() const = 0;
    // Inside the window's client area.
    virtual Rect geometry() const = 0;
    virtual void set_geometry(const Rect& place) = 0;

    virtual void set_enabled(bool on) = 0;
    virtual void set_border(bool single) = 0;
    virtual void set_background(std::int32_t colour) = 0;
    virtual void set_text_colour(std::int32_t colour) = 0;
    // Points; 0 or less keeps the size.
    virtual void set_font_size(int points) = 0;
    virtual void set_font_name(std::string_view name) = 0;
};

} // namespace rova::platform
