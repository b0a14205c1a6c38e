// Texts and numbers from other engines, and the engine's own end of the message sockets.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine_messages.h"

namespace rova {

struct ExternState {
    std::string received;          // the text being received, or the last one
    std::uint64_t sender = 0;      // the engine whose text is arriving; 0 when none is
    std::uint64_t last_sender = 0; // the sender of the last completed (or abandoned) text
    std::array<std::uint16_t, 4> numbers{};
    std::filesystem::path folder; // where the engines' sockets are; empty: no messages
    std::uint64_t own_handle = 0; // the main window's handle, which the inbox is bound to
    std::unique_ptr<platform::MessageInbox> inbox;
    platform::MessageOutbox outbox;
};

} // namespace rova
