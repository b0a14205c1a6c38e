// The Engine: the language runtime's state and every subsystem's state, grouped by concern. Nothing
// else holds mutable state. The command domains include this header; the engine floor (src/engine/)
// builds the Engine: its constructor puts the dispatch table and the shutdown in place.
#pragma once

#include <memory>

#include "package/package_state.h"
#include "platform/desktop.h"
#include "platform/headless_desktop.h"
#include "platform/serial_port.h"
#include "script/runtime.h"
#include "state/app_state.h"
#include "state/browser_state.h"
#include "state/controls_state.h"
#include "state/disk_state.h"
#include "state/editor_state.h"
#include "state/extern_state.h"
#include "state/image_store.h"
#include "state/keyboard_state.h"
#include "state/menu_table.h"
#include "state/mouse_state.h"
#include "state/net_state.h"
#include "state/sound_state.h"
#include "state/system_command_state.h"
#include "state/system_services.h"
#include "state/window_table.h"

namespace rova {

class Engine : public Runtime {
  public:
    // Defined by the engine floor, which knows every domain: it puts the full dispatch table in place.
    // With no host the engine uses a PlainHost of its own.
    explicit Engine(EngineHost* host = nullptr);

    // Message boxes, clipboard, message loop and sound; a HeadlessDesktop of the engine's own until the
    // program puts its desktop in place (nullptr goes back to the engine's own).
    Desktop& desktop() { return *m_desktop; }
    void use_desktop(Desktop* desktop) { m_desktop = desktop != nullptr ? desktop : &m_own_desktop; }

    PackageState package;
    SystemServices system;             // clock, settings store and user folders
    SystemCommandState system_command; // switches, platform id and child processes of `system`
    AppState app;
    ControlsState controls; // before the window table: its reporters outlive every form
    WindowTable window_table;
    MenuTable menus; // after the window table: menus go before the forms that show their bars
    ImageStore images;
    KeyboardState keyboard;
    SoundState sound;
    BrowserState browser;
    NetState net;
    MouseState mouse;
    ExternState extern_messages;
    DiskState disk;
    EditorState editors;
    platform::SerialPort serial_port; // the one port `rs232` opens and `robot` writes frames to
    // The way out of a run, which only the engine floor knows (it closes every window): see shutdown().
    bool (*shutdown_handler)(Engine&) = nullptr;

  private:
    HeadlessDesktop m_own_desktop;
    Desktop* m_desktop = &m_own_desktop;
};

// The single way out of a run: `unload` and `terminate`, which may cancel, then every window goes.
// Does nothing once the stop flag is set. Returns true when the engine is now stopping, false when a
// handler cancelled the close (the engine keeps running).
inline bool shutdown(Engine& engine) {
    return engine.shutdown_handler(engine);
}

// A domain handler as a word of the dispatch table: the runtime hands back the Engine it was given.
template <TextResult (*Handler)(Engine&)>
TextResult engine_word(Runtime& runtime) {
    return Handler(static_cast<Engine&>(runtime));
}

} // namespace rova
