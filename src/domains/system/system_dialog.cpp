// `system.dialog`: a message box built from the script's numbers; the result is the button pressed.
#include "domains/system/system_domain_parts.h"
#include "script/args.h"

namespace rova {

namespace {

DialogButtons buttons_for(int value) {
    switch (value) {
    case 1:
        return DialogButtons::OkCancel;
    case 2:
        return DialogButtons::RetryCancel;
    case 3:
        return DialogButtons::YesNo;
    case 4:
        return DialogButtons::YesNoCancel;
    case 5:
        return DialogButtons::AbortRetryIgnore;
    default:
        return DialogButtons::Ok;
    }
}

DialogIcon icon_for(int value) {
    switch (value) {
    case 1:
    case 4:
        return DialogIcon::Exclamation;
    case 2:
        return DialogIcon::Question;
    case 3:
    case 5:
        return DialogIcon::Information;
    case 6:
    case 7:
    case 8:
        return DialogIcon::Stop;
    default:
        return DialogIcon::None;
    }
}

DialogModality modality_for(int value) {
    if (value == 2) return DialogModality::System;
    if (value == 3) return DialogModality::Task;
    return DialogModality::Application;
}

// The window whose group name is the text; -1 when none has it.
int window_named(const Engine& engine, std::string_view name) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < engine.windows.names.size(); ++i)
        if (engine.windows.names[i] == name) return static_cast<int>(i);
    return -1;
}

} // namespace

DialogRequest dialog_request(const Engine& engine) {
    DialogRequest request;
    request.caption = std::string(engine.argument(1));
    request.text = std::string(engine.argument(2));
    request.buttons = buttons_for(int_arg(engine, 3, 0));
    int default_button = int_arg(engine, 4, 1);
    request.default_button = default_button >= 2 && default_button <= 4 ? default_button : 1;
    request.icon = icon_for(int_arg(engine, 5, 0));
    request.owner_window = window_named(engine, engine.argument(6));
    request.modality = modality_for(int_arg(engine, 7, 0));
    request.foreground = int_arg(engine, 8, 0) == 1;
    request.topmost = int_arg(engine, 9, 0) == 1;
    request.right_to_left = int_arg(engine, 10, 0) == 1;
    return request;
}

// Side effects: a modal box; the message loop runs until it is closed.
TextResult dialog_command(Engine& engine) {
    return number_text(static_cast<int>(engine.desktop().dialog(dialog_request(engine))));
}

} // namespace rova
