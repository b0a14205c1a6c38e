// The `keyboard` domain: the last key seen in the engine, live key states, and the last key and
// character of each script window.
#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "platform/platform.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "state/window_table.h"

namespace rova {

namespace {

TextResult keyboard_global(Engine&);
TextResult keyboard_keystate(Engine&);
TextResult keyboard_keysyncstate(Engine&);

// `keyboard.<word>`; any other word names a script window.
constexpr EngineWord kWords[] = {
    {"global", keyboard_global},
    {"keystate", keyboard_keystate},
    {"keysyncstate", keyboard_keysyncstate},
};

// The state word's high bit says "down" and its low bit "toggled on", as a signed 16-bit number.
constexpr int kDownBits = -128; // 0xFF80

TextResult invalid_window(Engine& engine) {
    report_script_error(engine, msg::kWindowIndexInvalid);
    return std::nullopt;
}

TextResult keyboard_global(Engine& engine) {
    if (engine.keyword(3) != "code") return invalid_window(engine);
    return number_text(engine.keyboard.global_last_key);
}

// The window system's answer where there is one, else the engine's own record of its windows' keys.
bool key_is_down(Engine& engine, int key) {
    if (engine.app.platform) {
        if (std::optional<bool> down = engine.app.platform->key_down_now(key)) return *down;
    }
    return engine.keyboard.down[static_cast<std::size_t>(key & 0xFF)];
}

TextResult keyboard_keystate(Engine& engine) {
    return truth(key_is_down(engine, int_arg(engine, 1, 0)));
}

TextResult keyboard_keysyncstate(Engine& engine) {
    const int key = int_arg(engine, 1, 0);
    bool toggled = engine.keyboard.toggled[static_cast<std::size_t>(key & 0xFF)];
    if (engine.app.platform) {
        if (std::optional<bool> on = engine.app.platform->key_toggled(key)) toggled = *on;
    }
    const int state = (key_is_down(engine, key) ? kDownBits : 0) | (toggled ? 1 : 0);
    return number_text(state);
}

} // namespace

TextResult keyboard_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    const int window = resolve_window_name(engine.window_table, word);
    if (window < 0) return invalid_window(engine);
    const WindowRecord& record = engine.window_table.slots[window];
    const std::string_view sub = engine.keyword(3);
    if (sub == "code") return number_text(record.last_key);
    if (sub == "char")
        return record.last_character == 0 ? std::string() : std::string(1, record.last_character);
    return unknown_command(engine);
}

} // namespace rova
