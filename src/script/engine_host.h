// What the interpreter asks of the program around it: time, quitting, the fatal box, tracing.
#pragma once

#include <cstdint>
#include <string_view>

namespace rova {

class EngineHost {
  public:
    virtual ~EngineHost() = default;
    // Milliseconds of the system's uptime counter, wrapping at 2^32.
    virtual std::uint32_t tick_ms() = 0;
    // Asks the application to end its message loop (at once, or as soon as it starts).
    virtual void request_quit() = 0;
    // Shows a modal box with the text (a '#' already turned into a line break) and waits for OK.
    virtual void fatal_message_box(std::string_view text) = 0;
    // Called before each statement when tracing is on: the image line and "FILE:LINE: statement".
    virtual void trace_statement(int line, std::string_view source_form) {}
    // One line for the author (a script error, a handler starting under the trace), without line end.
    virtual void show_author_line(std::string_view text) {}
};

// A host for programs and tests without a user interface: the monotonic clock, a quit flag, and the
// fatal box printed on standard output.
class PlainHost final : public EngineHost {
  public:
    std::uint32_t tick_ms() override;
    void request_quit() override { m_quit_requested = true; }
    void fatal_message_box(std::string_view text) override;
    bool quit_requested() const { return m_quit_requested; }

  private:
    bool m_quit_requested = false;
};

} // namespace rova
