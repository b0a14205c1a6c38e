// The parts of the `system` domain that live in files of their own.
#pragma once

#include "platform/desktop.h"
#include "state/engine.h"

namespace rova {

// `system.clipboard.…` (keyword fields 3 and 4).
TextResult clipboard_command(Engine& engine);
// `system.dialog(caption, text, buttons, default, icon, owner, modality, foreground, topmost, rtl)`.
TextResult dialog_command(Engine& engine);
// The box that dialog shows for the statement's arguments.
DialogRequest dialog_request(const Engine& engine);

} // namespace rova
