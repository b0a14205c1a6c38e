// Messages between running engines: one Unix datagram socket per engine handle in the runtime folder
// (mode 0600 inside the 0700 folder), one datagram per message, in the order they were posted. A sender
// waits while the receiver's queue is full, never without end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/result.h"

namespace rova::platform {

// A window message as engines exchange it: its number and two 32-bit parameters.
struct EngineMessage {
    std::uint32_t number = 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

// The socket file of the engine with this handle.
std::filesystem::path message_socket_path(const std::filesystem::path& folder, std::uint64_t handle);

// The receiving end, bound for the life of the object; the socket file goes with it.
class MessageInbox {
  public:
    // Binds the socket of `handle`, removing first a file of an engine that is gone. Fails when a
    // running engine holds the handle or the path does not fit a socket address.
    static Result<std::unique_ptr<MessageInbox>> bind(const std::filesystem::path& folder,
                                                      std::uint64_t handle);
    ~MessageInbox();
    MessageInbox(const MessageInbox&) = delete;
    MessageInbox& operator=(const MessageInbox&) = delete;

    // Readable when messages wait.
    int descriptor() const { return m_fd; }
    std::uint64_t handle() const { return m_handle; }
    // Hands every queued message to `handle_message` in order; a sender waiting for this message hears
    // that it was handled once the call returns. Stops early when `handle_message` answers false.
    void drain(const std::function<bool(const EngineMessage&)>& handle_message);

  private:
    MessageInbox(int fd, std::filesystem::path path, std::uint64_t handle)
        : m_fd(fd), m_path(std::move(path)), m_handle(handle) {}
    int m_fd;
    std::filesystem::path m_path;
    std::uint64_t m_handle;
};

enum class Delivery {
    Delivered, // queued (post) or handled (send) by the engine
    NoEngine,  // no engine listens on that handle
    TimedOut,  // the engine's queue stayed full, or it did not answer in time
};

// The sending end. It keeps its connection to the last engine it reached, so a text of many messages
// costs one datagram each.
class MessageOutbox {
  public:
    MessageOutbox() = default;
    ~MessageOutbox();
    MessageOutbox(const MessageOutbox&) = delete;
    MessageOutbox& operator=(const MessageOutbox&) = delete;

    // Queues the message at the engine; while its queue is full, waits at most `wait_ms`.
    Delivery post(const std::filesystem::path& folder, std::uint64_t handle, const EngineMessage& message,
                  int wait_ms);
    // Queues it and waits, at most `wait_ms` in all, until the engine has handled it.
    Delivery send(const std::filesystem::path& folder, std::uint64_t handle, const EngineMessage& message,
                  int wait_ms);
    // True when an engine listens on that handle.
    bool reaches(const std::filesystem::path& folder, std::uint64_t handle);

  private:
    Delivery deliver(const std::filesystem::path& folder, std::uint64_t handle, const EngineMessage& message,
                     bool answer, int wait_ms);
    bool connect_to(const std::filesystem::path& folder, std::uint64_t handle);
    void disconnect();
    int m_fd = -1;
    std::uint64_t m_target = 0;
    std::filesystem::path m_folder;
};

} // namespace rova::platform
