#include "platform/headless_desktop.h"

namespace rova {

void HeadlessDesktop::message_box(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), m_output);
    std::fputc('\n', m_output);
    std::fflush(m_output);
}

DialogAnswer HeadlessDesktop::dialog(const DialogRequest& request) {
    message_box(request.text);
    return default_answer(request);
}

void HeadlessDesktop::clear_clipboard() {
    m_clipboard_text.reset();
}

} // namespace rova
