// The desktop of the windowed program: boxes through the platform (which prints them when headless),
// the Qt clipboard, the message loop and the system sound.
#pragma once

#include "platform/desktop.h"
#include "platform/platform.h"

namespace rova::platform {

class QtDesktop final : public Desktop {
  public:
    QtDesktop(Platform& platform, bool headless) : m_platform(platform), m_headless(headless) {}

    void message_box(std::string_view text) override { m_platform.message_box(text); }
    DialogAnswer dialog(const rova::DialogRequest& request) override;
    void clear_clipboard() override;
    bool clipboard_has_text() override;
    bool clipboard_has_image() override;
    std::optional<std::string> clipboard_text() override;
    void set_clipboard_text(std::string_view text) override;
    bool clipboard_image(Surface& into) override;
    void set_clipboard_image(Surface& from) override;
    void process_events() override { m_platform.process_events(); }
    void beep() override;
    int colour_depth() override;
    std::optional<FileDialogAnswer> file_dialog(const FileDialogRequest& request) override;

  private:
    Platform& m_platform;
    bool m_headless;
};

} // namespace rova::platform
