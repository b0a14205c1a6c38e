// The engine's end of the message sockets: bound to the main window's handle once that window exists,
// read whenever messages wait (no timer), closed on the exit path.
#pragma once

#include "platform/platform.h"
#include "state/engine.h"

namespace rova {

// Binds the inbox of the main window's handle in the runtime folder. Without a runtime folder or a
// main window the engine takes no messages (and says why on standard error when binding fails).
void open_message_inbox(Engine& engine, platform::Platform& platform);

// Stops reading and removes the socket; also buttons still down, a changed display mode and a hidden
// pointer are put back. Every exit path passes here.
void close_engine_links(Engine& engine, platform::Platform& platform);

} // namespace rova
