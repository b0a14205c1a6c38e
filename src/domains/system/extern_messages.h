// Engine messages: what a received message does, and how one reaches its target (this engine, another
// engine, or another program's window).
#pragma once

#include <cstdint>

#include "platform/engine_messages.h"
#include "state/engine.h"

namespace rova {

inline constexpr std::uint32_t kTextMessage = 0x8001;
inline constexpr std::uint32_t kEndTaskMessage = 0x8004;
inline constexpr std::uint32_t kNumberMessage = 0x8005;
inline constexpr std::uint32_t kCloseMessage = 0x0010; // a window's close request
inline constexpr std::uint32_t kTextStart = 65000;
inline constexpr std::uint32_t kTextEnd = 66000;
inline constexpr std::size_t kMaxReceivedText = 64999;

// Longest a post waits while the target's queue is full, and a send for its answer.
inline constexpr int kPostWaitMs = 2000;
inline constexpr int kSendWaitMs = 5000;

// Handles one message that reached this engine. False when the engine is now ending (the rest of the
// queue is left).
// Side effects: queues `extern:received` and `extern:received:num`; an end-task runs the shutdown.
bool receive_engine_message(Engine& engine, const platform::EngineMessage& message);

enum class MessageMode { Post, Send };

// Delivers a message to the window with the handle: this engine's own are handled at once (send) or
// on the loop's next turn (post); another engine's go through its socket; another program's window
// takes only the close request. Nothing is reported when no window takes it.
void deliver_engine_message(Engine& engine, std::uint64_t handle, const platform::EngineMessage& message,
                            MessageMode mode);

} // namespace rova
