// The desktop of a program without a display: boxes print their text on standard output, dialogs take
// their default button, the clipboard lives in this object.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/desktop.h"

namespace rova {

class HeadlessDesktop : public Desktop {
  public:
    // Boxes go to the stream (standard output unless a test gives another).
    explicit HeadlessDesktop(std::FILE* output = stdout) : m_output(output) {}

    void message_box(std::string_view text) override;
    DialogAnswer dialog(const DialogRequest& request) override;
    void clear_clipboard() override;
    bool clipboard_has_text() override { return m_clipboard_text.has_value(); }
    bool clipboard_has_image() override { return m_clipboard_image != nullptr; }
    std::optional<std::string> clipboard_text() override { return m_clipboard_text; }
    void set_clipboard_text(std::string_view text) override {
        m_clipboard_image.reset();
        m_clipboard_text = std::string(text);
    }
    bool clipboard_image(Surface& into) override;
    void set_clipboard_image(Surface& from) override;
    void process_events() override {}
    void beep() override {}
    int colour_depth() override { return 32; }

  private:
    std::FILE* m_output;
    std::optional<std::string> m_clipboard_text;
    std::unique_ptr<Surface> m_clipboard_image;
};

} // namespace rova
