#include "domains/system/extern_messages.h"

#include <cstdio>

#include "platform/external_windows.h"
#include "script/events.h"

namespace rova {

namespace {

void receive_text(ExternState& state, Engine& engine, const platform::EngineMessage& message) {
    if (state.sender == 0) {
        // Only a start opens a transfer; stray characters and ends are ignored.
        if (message.second != kTextStart) return;
        state.sender = message.first;
        state.received.clear();
        return;
    }
    if (message.first != state.sender) return; // a second sender waits for the first to finish
    if (message.second == kTextStart) return;
    if (message.second == kTextEnd) {
        state.last_sender = state.sender;
        state.sender = 0;
        raise_event(engine, "extern:received", RunMode::Queued, 0, Scope::Global);
        return;
    }
    if (state.received.size() < kMaxReceivedText) {
        state.received.push_back(static_cast<char>(message.second & 0xFF));
        return;
    }
    // Too long: abandoned, without an event.
    state.last_sender = state.sender;
    state.sender = 0;
}

bool is_own_handle(const Engine& engine, std::uint64_t handle) {
    if (handle == 0) return false;
    if (handle == engine.extern_messages.own_handle) return true;
    for (const WindowRecord& record : engine.window_table.slots)
        if (record.form && record.form->native_handle() == handle) return true;
    return false;
}

} // namespace

bool receive_engine_message(Engine& engine, const platform::EngineMessage& message) {
    ExternState& state = engine.extern_messages;
    switch (message.number) {
    case kTextMessage:
        receive_text(state, engine, message);
        return true;
    case kNumberMessage:
        state.numbers = {static_cast<std::uint16_t>(message.first & 0xFFFF),
                         static_cast<std::uint16_t>(message.first >> 16),
                         static_cast<std::uint16_t>(message.second & 0xFFFF),
                         static_cast<std::uint16_t>(message.second >> 16)};
        raise_event(engine, "extern:received:num", RunMode::Queued, 0, Scope::Global);
        return true;
    case kEndTaskMessage:
    case kCloseMessage:
        if (engine.app.shutdown_done || engine.app.shutdown_running) return false;
        return !shutdown(engine);
    default:
        return true; // other window messages mean nothing to an engine
    }
}

void deliver_engine_message(Engine& engine, std::uint64_t handle, const platform::EngineMessage& message,
                            MessageMode mode) {
    if (is_own_handle(engine, handle)) {
        if (mode == MessageMode::Send || !engine.app.platform) {
            receive_engine_message(engine, message);
        } else {
            // Posted to ourselves: after what is already waiting, like any posted message.
            engine.app.platform->post([&engine, message] { receive_engine_message(engine, message); });
        }
        return;
    }
    ExternState& state = engine.extern_messages;
    if (!state.folder.empty() && handle != 0) {
        const platform::Delivery delivery =
            mode == MessageMode::Send ? state.outbox.send(state.folder, handle, message, kSendWaitMs)
                                      : state.outbox.post(state.folder, handle, message, kPostWaitMs);
        if (delivery == platform::Delivery::TimedOut)
            std::fprintf(stderr,
                         "rovavudar: a message to engine %llu was dropped: it did not take it in time\n",
                         static_cast<unsigned long long>(handle));
        if (delivery != platform::Delivery::NoEngine) return;
    }
    // Not an engine: another program's window understands only the close request here.
    if (message.number == kCloseMessage && engine.app.platform) {
        if (platform::ExternalWindows* windows = engine.app.platform->external_windows())
            windows->request_close(handle);
    }
}

} // namespace rova
