// The engine's own record of the keyboard: the last key seen anywhere in the engine's windows and which
// keys are down or toggled, for machines where the window system cannot be asked.
#pragma once

#include <array>

namespace rova {

struct KeyboardState {
    int global_last_key = -1; // -1 until the first key
    std::array<bool, 256> down{};
    std::array<bool, 256> toggled{}; // flips with each press, as Caps Lock does

    void key_down(int key) {
        global_last_key = key;
        const int slot = key & 0xFF;
        if (!down[slot]) toggled[slot] = !toggled[slot];
        down[slot] = true;
    }
    void key_up(int key) {
        global_last_key = key;
        down[key & 0xFF] = false;
    }
};

} // namespace rova
