/*
 * Turns the platform's application-wide notifications into script events on the engine, all for
 * window index 0. Global mouse input is queued in global scope, while key input, window moves and
 * restore are queued in window scope. Minimize runs at once. Each button message raises two names,
 * and a key message first stores its key. An escaped exception is stored as the error report
 * before its event is raised.
 */
#include "engine/application_events.h"

#include "domains/ui/windows.h"
#include "script/events.h"
#include "state/engine.h"

namespace rova {

namespace {

// Global mouse and key events carry window index 0 and are queued.
void raise_global(Engine& engine, std::string_view name) {
    raise_event(engine, name, RunMode::Queued, 0, Scope::Global);
}
void raise_main_window(Engine& engine, std::string_view name) {
    raise_event(engine, name, RunMode::Queued, 0, Scope::Window);
}

// A button message raises its window-scoped name first, then its global twin.
void raise_button(Engine& engine, std::string_view scoped, std::string_view global) {
    // The window-scoped name is queued first, so its handler comes before the global twin's.
    raise_main_window(engine, scoped);
    raise_global(engine, global);
}

} // namespace

void EngineApplicationEvents::global_input(platform::GlobalInput kind, int key) {
    using platform::GlobalInput;
    switch (kind) {
    case GlobalInput::MouseActivate:
        raise_global(m_engine, "mouse:global:activate");
        break;
    case GlobalInput::MouseMove:
        raise_global(m_engine, "mouse:global:move");
        break;
    case GlobalInput::LeftDown:
        raise_button(m_engine, "mouse:global:lbutton:down", "mouse:global:left:down");
        break;
    case GlobalInput::LeftUp:
        raise_button(m_engine, "mouse:global:lbutton:up", "mouse:global:left:up");
        break;
    case GlobalInput::LeftDoubleClick:
        raise_button(m_engine, "mouse:global:lbutton:dblclick", "mouse:global:left:dblclick");
        break;
    case GlobalInput::RightDown:
        raise_button(m_engine, "mouse:global:rbutton:down", "mouse:global:right:down");
        break;
    case GlobalInput::RightUp:
        raise_button(m_engine, "mouse:global:rbutton:up", "mouse:global:right:up");
        break;
    case GlobalInput::RightDoubleClick:
        raise_button(m_engine, "mouse:global:rbutton:dblclick", "mouse:global:right:dblclick");
        break;
    case GlobalInput::KeyDown:
        // Stored before the event is queued, so the handler can read the key of this press or
        // release.
        m_engine.window_table.global_last_key = key;
        raise_main_window(m_engine, "keyboard:global:down");
        break;
    case GlobalInput::KeyUp:
        m_engine.window_table.global_last_key = key;
        raise_main_window(m_engine, "keyboard:global:up");
        break;
    case GlobalInput::WindowMoved:
        raise_main_window(m_engine, "window:moved");
        break;
    }
}

void EngineApplicationEvents::active_changed(bool active) {
    const WindowTable& table = m_engine.window_table;
    // Nothing is raised while main window slot 0 is missing, or while its focus_skip is non-zero.
    if (!table.exists(0) || table.slots[0].focus_skip != 0) return;
    raise_global(m_engine, active ? "gotfocus" : "lostfocus");
}

void EngineApplicationEvents::minimized() {
    // Unlike the other events here, this one runs at once rather than being queued.
    raise_event(m_engine, "minimize", RunMode::Now, 0, Scope::Window);
}

void EngineApplicationEvents::restored() {
    raise_main_window(m_engine, "restore");
}

void EngineApplicationEvents::display_changed() {
    raise_global(m_engine, "system:display:changed");
}

void EngineApplicationEvents::work_area_changed() {
    raise_global(m_engine, "system:desktop:changed");
}

void EngineApplicationEvents::session_ending() {
    shutdown(m_engine);
}

void EngineApplicationEvents::exception_escaped(std::string_view what) {
    m_engine.error_report.assign(what);
    // When raise_event reports false, no handler took the exception, and the loop is asked to
    // quit.
    if (!raise_event(m_engine, "exception", RunMode::Queued, 0, Scope::Global))
        m_engine.host().request_quit();
}

} // namespace rova
