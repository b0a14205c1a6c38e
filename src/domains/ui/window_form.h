// Turns one form's input into script events.
#pragma once

#include "platform/platform.h"

namespace rova {

class Engine;

// Each instance serves one slot index for its lifetime and holds the engine by reference, so the
// engine has to outlive it.
class WindowFormEvents final : public platform::FormEvents {
  public:
    WindowFormEvents(Engine& engine, int index) : m_engine(engine), m_index(index) {}

    void mouse_down(platform::MouseButton button, platform::Point at, platform::Point screen) override;
    void mouse_up(platform::MouseButton button, platform::Point at, platform::Point screen) override;
    void mouse_move(platform::Point at, platform::Point screen) override;
    void double_click() override;
    void wheel(bool up) override;
    void key_down(int key, bool escape_held) override;
    void key_press(char character) override;
    void key_up(int key) override;
    void mouse_enter() override;
    void mouse_leave() override;
    void close_requested() override;
    void moved() override;
    void resized() override;
    void activated(bool active) override;
    void window_timer() override;
    void motion_step() override;
    void status_icon(platform::StatusIconInput input) override;
    void desktop_bar_moved() override;

  private:
    // Raises a queued, window-scoped event for m_index.
    void raise(const char* name);

    Engine& m_engine;
    // The slot in engine.window_table.slots that every handler reads; it is not range-checked.
    int m_index;
};

} // namespace rova
