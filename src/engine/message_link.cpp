/*
 * Links the engine to messages from other engines and later removes that link. open_message_inbox
 * binds an inbox to the main window's native handle in the runtime folder. It then has the
 * platform call back whenever the inbox's descriptor is readable. close_engine_links stops that
 * watch before dropping the inbox, then has the screen access undo its changes.
 */
#include "engine/message_link.h"

#include <cstdio>

#include "domains/system/extern_messages.h"
#include "platform/screen_access.h"

namespace rova {

void open_message_inbox(Engine& engine, platform::Platform& platform) {
    ExternState& state = engine.extern_messages;
    const WindowRecord& main_window = engine.window_table.slots[0];
    if (engine.package.runtime_folder.empty() || !main_window.form) return;
    state.own_handle = main_window.form->native_handle();
    auto inbox = platform::MessageInbox::bind(engine.package.runtime_folder, state.own_handle);
    if (!inbox) {
        std::fprintf(stderr, "rovavudar: no messages from other engines: %s\n",
                     inbox.error().message.c_str());
        return;
    }
    state.folder = engine.package.runtime_folder;
    state.inbox = inbox.release_value();
    platform.watch_readable(state.inbox->descriptor(), [&engine] {
        // Every queued message at each wake-up, so a sender waiting on a full queue goes on at once.
        if (engine.extern_messages.inbox)
            engine.extern_messages.inbox->drain([&engine](const platform::EngineMessage& message) {
                return receive_engine_message(engine, message);
            });
    });
}

void close_engine_links(Engine& engine, platform::Platform& platform) {
    ExternState& state = engine.extern_messages;
    if (state.inbox) {
        // The watch is stopped before the inbox is reset, so it never refers to the descriptor of
        // an inbox that is gone.
        platform.stop_watching(state.inbox->descriptor());
        state.inbox.reset();
    }
    if (platform::ScreenAccess* screen = platform.screen()) screen->undo_changes();
}

} // namespace rova
