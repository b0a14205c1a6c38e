// The `system` words of the engine program: message boxes and the switches a script sets during
// `_initialize`. Every other word goes to the script function of the same name.
#include <algorithm>

#include "core/args.h"
#include "core/domains.h"
#include "core/interpreter.h"
#include "platform/platform.h"

namespace rova {

namespace {

// The object version keeps at most this many characters.
constexpr std::size_t kObjectVersionLength = 19;

TextResult system_message(Engine&);
TextResult system_dialog(Engine&);
TextResult system_hidden(Engine&);
TextResult system_showintaskbar(Engine&);
TextResult system_debugmode(Engine&);
TextResult system_objectversion(Engine&);

// `system.<word>`
constexpr DomainEntry kWords[] = {
    {"message", system_message},      {"dialog", system_dialog},
    {"_hidden", system_hidden},       {"_showintaskbar", system_showintaskbar},
    {"_debugmode", system_debugmode}, {"_objectversion", system_objectversion},
};

// Any drag in progress ends before a box takes the mouse.
void end_drags(Engine& engine) {
    for (WindowRecord& record : engine.window_table.slots)
        record.drag_state = 0;
}

TextResult system_message(Engine& engine) {
    end_drags(engine);
    fatal_message_box(engine, engine.argument(1));
    return std::nullopt;
}

TextResult system_dialog(Engine& engine) {
    end_drags(engine);
    if (!engine.app.platform) return number_text(0);
    platform::DialogRequest request;
    request.caption.assign(engine.argument(1));
    request.text.assign(engine.argument(2));
    request.buttons = int_arg(engine, 3, 0);
    const int default_button = int_arg(engine, 4, 1);
    request.default_button = default_button >= 2 && default_button <= 4 ? default_button : 1;
    return number_text(static_cast<int>(engine.app.platform->dialog(request)));
}

TextResult system_hidden(Engine& engine) {
    engine.app.hidden = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult system_showintaskbar(Engine& engine) {
    engine.app.show_in_taskbar = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult system_debugmode(Engine&) {
    return std::nullopt;
}

TextResult system_objectversion(Engine& engine) {
    const std::string_view version = engine.argument(1);
    engine.app.object_version.assign(version.substr(0, std::min(version.size(), kObjectVersionLength)));
    return std::nullopt;
}

} // namespace

TextResult system_command(Engine& engine) {
    for (const DomainEntry& entry : kWords) {
        if (entry.keyword == engine.keyword(2)) return entry.handler(engine);
    }
    return unknown_command(engine);
}

} // namespace rova
