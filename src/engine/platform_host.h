// The engine host of the real program: the clock, quitting and the fatal box through the platform.
#pragma once

#include "platform/platform.h"
#include "script/engine_host.h"

namespace rova {

class PlatformHost final : public EngineHost {
  public:
    explicit PlatformHost(platform::Platform& platform) : m_platform(platform) {}
    std::uint32_t tick_ms() override { return m_clock.tick_ms(); }
    void request_quit() override { m_platform.quit_loop(); }
    void fatal_message_box(std::string_view text) override { m_platform.message_box(text); }
    // Trace and author lines go to standard error.
    void trace_statement(int line, std::string_view source_form) override;
    void show_author_line(std::string_view text) override;

  private:
    platform::Platform& m_platform;
    PlainHost m_clock;
};

} // namespace rova
