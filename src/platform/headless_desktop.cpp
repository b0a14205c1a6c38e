/*
 * Implements the display-less desktop: boxes and dialogs print their text to the output stream,
 * and the clipboard image is held as a private copy.
 */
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
    m_clipboard_image.reset();
}

bool HeadlessDesktop::clipboard_image(Surface& into) {
    if (!m_clipboard_image) return false;
    std::unique_ptr<Surface> copy = m_clipboard_image->clone();
    if (!copy) return false;
    // The copy replaces the whole surface, so the target's own drawing state is saved first and
    // put back afterwards.
    const DrawingState drawing = into.drawing;
    into = std::move(*copy);
    into.drawing = drawing;
    return true;
}

void HeadlessDesktop::set_clipboard_image(Surface& from) {
    std::unique_ptr<Surface> copy = from.clone();
    if (!copy) return;
    copy->set_bits(24);
    m_clipboard_text.reset();
    m_clipboard_image = std::move(copy);
}

} // namespace rova
