// `system.clipboard`: clear, and get / set of text and images. The clipboard is opened and closed by
// the desktop around each operation.
#include "base/messages.h"
#include "domains/system/system_domain_parts.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/image_references.h"

namespace rova {

namespace {

// clipboard get text never returns more than 255 999 characters. Longer clipboard text is cut at
// that length, not refused.
constexpr std::size_t kClipboardTextLimit = 255'999;

// The error is reported through the script's error handling, and the statement yields no value.
TextResult invalid_image(Engine& engine) {
    report_script_error(engine, msg::kInvalidImage);
    return std::nullopt;
}

// The referenced picture takes the clipboard's picture; nothing changes when the clipboard has none.
TextResult clipboard_get_image(Engine& engine) {
    // Argument 1 names the picture. The name is resolved before the clipboard is touched, so an
    // invalid name leaves both the clipboard and the picture unchanged.
    Surface* surface = resolve_image_reference(engine, engine.argument(1));
    if (surface == nullptr) return invalid_image(engine);
    engine.desktop().clipboard_image(*surface);
    return std::nullopt;
}

TextResult clipboard_set_image(Engine& engine) {
    Surface* surface = resolve_image_reference(engine, engine.argument(1));
    if (surface == nullptr) return invalid_image(engine);
    engine.desktop().set_clipboard_image(*surface);
    return std::nullopt;
}

// Keyword field 4 chooses the word. For "format", the image is tested before the text, so a
// clipboard that holds both reports "bitmap".
TextResult clipboard_get(Engine& engine) {
    Desktop& desktop = engine.desktop();
    std::string_view word = engine.keyword(4);
    if (word == "format") {
        if (desktop.clipboard_has_image()) return std::string("bitmap");
        if (desktop.clipboard_has_text()) return std::string("text");
        return std::string("unknown");
    }
    if (word == "image") return clipboard_get_image(engine);
    if (word == "text") {
        // When the clipboard has no text, the answer is an empty string rather than an error.
        std::string text = desktop.clipboard_text().value_or(std::string());
        if (text.size() > kClipboardTextLimit) text.resize(kClipboardTextLimit);
        return text;
    }
    return unknown_command(engine);
}

TextResult clipboard_set(Engine& engine) {
    std::string_view word = engine.keyword(4);
    if (word == "image") return clipboard_set_image(engine);
    if (word == "text") {
        // Argument 1 is passed as is, so an empty argument is set as empty text.
        engine.desktop().set_clipboard_text(engine.argument(1));
        return std::nullopt;
    }
    return unknown_command(engine);
}

} // namespace

// Keyword field 3 chooses among clear, get and set. get and set look further at field 4.
TextResult clipboard_command(Engine& engine) {
    std::string_view word = engine.keyword(3);
    if (word == "clear") {
        engine.desktop().clear_clipboard();
        return std::nullopt;
    }
    if (word == "get") return clipboard_get(engine);
    if (word == "set") return clipboard_set(engine);
    return unknown_command(engine);
}

} // namespace rova
