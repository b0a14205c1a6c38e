// Finding and loading the media module. It lives at a fixed place beside the programs, in the build
// tree and in the install tree alike.
#pragma once

#include <memory>
#include <string>

#include "platform/sound_player.h"

namespace rova::platform {

// The module's file, from the running program's own place; empty when that is unknown.
std::string sound_module_path();

// True when the module's file is there (nothing is loaded).
bool sound_module_present();

// Loads the module and makes its back end; none, with the reason in `problem`, when it cannot be loaded.
// Selects Qt's gstreamer media back end unless QT_MEDIA_BACKEND is set. The module stays loaded for
// the rest of the process.
std::unique_ptr<SoundBackend> load_sound_backend(std::string& problem);

} // namespace rova::platform
