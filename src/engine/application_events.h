// The application-wide handlers the main window installs: global mouse and key input, moved windows,
// activation, minimize and restore, display and work-area changes, the session's end and exceptions
// that escape a handler.
#pragma once

#include "platform/platform.h"

namespace rova {

class Engine;

class EngineApplicationEvents final : public platform::ApplicationEvents {
  public:
    explicit EngineApplicationEvents(Engine& engine) : m_engine(engine) {}

    void global_input(platform::GlobalInput kind, int key) override;
    void active_changed(bool active) override;
    void minimized() override;
    void restored() override;
    void display_changed() override;
    void work_area_changed() override;
    void session_ending() override;
    // The message becomes the error report; `exception` is raised, and without a handler that starts
    // at once the application is asked to end.
    void exception_escaped(std::string_view what) override;

  private:
    Engine& m_engine;
};

} // namespace rova
