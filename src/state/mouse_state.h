// The pointer as the engine keeps it: the switches of the `mouse` commands and the show counter.
#pragma once

namespace rova {

struct MouseState {
    bool finger_driven = false; // a window drag moves at once
    int right_click_mode = 0;   // read by the embedded browser
    // Shows minus hides, as scripts count them: the pointer is hidden while it is below 0.
    int show_count = 0;
};

} // namespace rova
