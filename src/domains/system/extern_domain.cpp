// The `extern` domain: other programs' windows (find, activate, restore, close, read) and texts and
// numbers sent between running engines.
#include <charconv>

#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "domains/system/extern_messages.h"
#include "platform/external_windows.h"
#include "platform/screen_access.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

TextResult extern_activate(Engine&);
TextResult extern_openicon(Engine&);
TextResult extern_isiconic(Engine&);
TextResult extern_get(Engine&);
TextResult extern_close(Engine&);
TextResult extern_endtask(Engine&);
TextResult extern_exists(Engine&);
TextResult extern_ishandle(Engine&);
TextResult extern_isvisible(Engine&);
TextResult extern_isenabled(Engine&);
TextResult extern_sendmessage(Engine&);
TextResult extern_postmessage(Engine&);
TextResult extern_sendnum(Engine&);
TextResult extern_sendstart(Engine&);
TextResult extern_send(Engine&);
TextResult extern_sendfinish(Engine&);
TextResult extern_received(Engine&);
TextResult extern_receivednum(Engine&);
TextResult extern_remotehandle(Engine&);

constexpr EngineWord kWords[] = {
    {"activate", extern_activate},
    {"openicon", extern_openicon},
    {"isiconic", extern_isiconic},
    {"get", extern_get},
    {"close", extern_close},
    {"endtask", extern_endtask},
    {"exists", extern_exists},
    {"ishandle", extern_ishandle},
    {"isvisible", extern_isvisible},
    {"isenabled", extern_isenabled},
    {"sendmessage", extern_sendmessage},
    {"postmessage", extern_postmessage},
    {"sendnum", extern_sendnum},
    {"sendstart", extern_sendstart},
    {"send", extern_send},
    {"sendfinish", extern_sendfinish},
    {"received", extern_received},
    {"receivednum", extern_receivednum},
    {"remotehandle", extern_remotehandle},
};

// The title result's longest length, as the platform's buffer had it.
constexpr std::size_t kMaxTitle = 511;

platform::ExternalWindows* windows_of(Engine& engine) {
    return engine.app.platform ? engine.app.platform->external_windows() : nullptr;
}

// A handle argument: a plain decimal number is read whole (X window ids and engine ids go past what a
// signed 32-bit number holds); anything else is evaluated and taken as unsigned 32 bits.
std::uint64_t handle_arg(const Engine& engine, int n, std::uint32_t fallback) {
    const std::string_view text = engine.argument(n);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return value;
    return static_cast<std::uint32_t>(int_arg(engine, n, static_cast<std::int32_t>(fallback)));
}

std::uint32_t word_arg(const Engine& engine, int n) {
    return static_cast<std::uint32_t>(handle_arg(engine, n, 0));
}

std::string handle_text(std::uint64_t handle) {
    return std::to_string(handle);
}

TextResult title_result(std::string title) {
    if (title.empty()) return std::nullopt;
    if (title.size() > kMaxTitle) title.resize(kMaxTitle);
    return title;
}

TextResult extern_activate(Engine& engine) {
    platform::ExternalWindows* windows = windows_of(engine);
    const std::uint64_t found = windows ? windows->find(engine.argument(1), {}) : 0;
    return truth(found != 0 && windows->activate(found));
}

TextResult extern_openicon(Engine& engine) {
    if (platform::ExternalWindows* windows = windows_of(engine)) windows->restore(handle_arg(engine, 1, 0));
    return truth(true);
}

TextResult extern_isiconic(Engine& engine) {
    platform::ExternalWindows* windows = windows_of(engine);
    return truth(windows && windows->is_iconic(handle_arg(engine, 1, 0)));
}

platform::ScreenPoint point_args(const Engine& engine) {
    return {int_arg(engine, 1, 0), int_arg(engine, 2, 0)};
}

TextResult extern_get(Engine& engine) {
    platform::ExternalWindows* windows = windows_of(engine);
    const std::string_view word = engine.keyword(3);
    if (word == "titlefrompoint") {
        if (!windows) return std::nullopt;
        const platform::ScreenPoint at = point_args(engine);
        return title_result(windows->title(windows->window_at(at.x, at.y)));
    }
    if (word == "handlefrompoint") {
        const platform::ScreenPoint at = point_args(engine);
        return handle_text(windows ? windows->window_at(at.x, at.y) : 0);
    }
    if (word == "titlefromhandle")
        return windows ? title_result(windows->title(handle_arg(engine, 1, 0))) : std::nullopt;
    if (word == "foregroundwindow") return handle_text(windows ? windows->foreground() : 0);
    if (word == "desktopwindow") return handle_text(windows ? windows->desktop() : 0);
    if (word == "handle") return handle_text(windows ? windows->find(engine.argument(1), {}) : 0);
    if (word == "windowmodulefilename") {
        // Only the engine's own windows answer: they were made by this program.
        const std::uint64_t handle = handle_arg(engine, 1, 0);
        for (const WindowRecord& record : engine.window_table.slots)
            if (record.form && handle != 0 && record.form->native_handle() == handle)
                return title_result(engine.app.engine_program);
        return std::nullopt;
    }
    if (word == "pos") {
        std::optional<platform::Rect> area;
        if (windows) area = windows->geometry(handle_arg(engine, 1, 0));
        const platform::Rect r = area.value_or(platform::Rect{});
        return number_text(r.left) + "^^" + number_text(r.top) + "^^" + number_text(r.width) + "^^" +
               number_text(r.height);
    }
    return unknown_command(engine);
}

TextResult extern_close(Engine& engine) {
    platform::ExternalWindows* windows = windows_of(engine);
    const std::uint64_t found = windows ? windows->find(engine.argument(1), {}) : 0;
    if (found == 0) return truth(false);
    deliver_engine_message(engine, found, {kCloseMessage, 0, 0}, MessageMode::Post);
    return truth(true);
}

TextResult extern_endtask(Engine& engine) {
    deliver_engine_message(engine, handle_arg(engine, 1, 0), {kEndTaskMessage, 0, 0}, MessageMode::Post);
    return std::nullopt;
}

TextResult extern_exists(Engine& engine) {
    platform::ExternalWindows* windows = windows_of(engine);
    return truth(windows && windows->find(engine.argument(1), engine.argument(2)) != 0);
}

TextResult extern_ishandle(Engine& engine) {
    platform::ExternalWindows* windows = windows_of(engine);
    return truth(windows && windows->exists(handle_arg(engine, 1, 0)));
}

TextResult extern_isvisible(Engine& engine) {
    platform::ExternalWindows* windows = windows_of(engine);
    return truth(windows && windows->is_visible(handle_arg(engine, 1, 0)));
}

TextResult extern_isenabled(Engine& engine) {
    platform::ExternalWindows* windows = windows_of(engine);
    return truth(windows && windows->is_enabled(handle_arg(engine, 1, 0)));
}

platform::EngineMessage message_args(const Engine& engine) {
    return {word_arg(engine, 2), word_arg(engine, 3), word_arg(engine, 4)};
}

TextResult extern_sendmessage(Engine& engine) {
    deliver_engine_message(engine, handle_arg(engine, 1, 32769), message_args(engine), MessageMode::Send);
    return std::nullopt;
}

TextResult extern_postmessage(Engine& engine) {
    deliver_engine_message(engine, handle_arg(engine, 1, 32769), message_args(engine), MessageMode::Post);
    return std::nullopt;
}

TextResult extern_sendnum(Engine& engine) {
    const std::uint32_t first = (word_arg(engine, 2) & 0xFFFF) | ((word_arg(engine, 3) & 0xFFFF) << 16);
    const std::uint32_t second = (word_arg(engine, 4) & 0xFFFF) | ((word_arg(engine, 5) & 0xFFFF) << 16);
    deliver_engine_message(engine, handle_arg(engine, 1, 0), {kNumberMessage, first, second},
                           MessageMode::Post);
    return std::nullopt;
}

void post_text_message(Engine& engine, std::uint32_t value) {
    const auto own = static_cast<std::uint32_t>(engine.extern_messages.own_handle);
    deliver_engine_message(engine, handle_arg(engine, 1, 0), {kTextMessage, own, value}, MessageMode::Post);
}

TextResult extern_sendstart(Engine& engine) {
    post_text_message(engine, kTextStart);
    return std::nullopt;
}

TextResult extern_send(Engine& engine) {
    post_text_message(engine, word_arg(engine, 2));
    return std::nullopt;
}

TextResult extern_sendfinish(Engine& engine) {
    post_text_message(engine, kTextEnd);
    return std::nullopt;
}

TextResult extern_received(Engine& engine) {
    return engine.extern_messages.received;
}

TextResult extern_receivednum(Engine& engine) {
    const int index = int_arg(engine, 1, -1);
    if (index < 0 || index > 3) {
        report_script_error(engine, msg::kInvalidParamId);
        return std::nullopt;
    }
    return number_text(engine.extern_messages.numbers[static_cast<std::size_t>(index)]);
}

TextResult extern_remotehandle(Engine& engine) {
    return handle_text(engine.extern_messages.last_sender);
}

} // namespace

TextResult extern_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return unknown_command(engine);
}

std::vector<std::string_view> extern_words() {
    std::vector<std::string_view> words;
    for (const EngineWord& entry : kWords)
        words.push_back(entry.keyword);
    return words;
}

} // namespace rova
