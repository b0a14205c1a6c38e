// Finding and loading the web engine module. It lives beside the media module, in the build tree and in
// the install tree alike.
#pragma once

#include <memory>
#include <string>

#include "platform/browser_view.h"

namespace rova::platform {

// The module's file, from the running program's own place; empty when that is unknown.
std::string browser_module_path();

// The Chromium flags the web engine starts with: the user's own, and --no-sandbox added when the
// process runs as root (Chromium's sandbox refuses to start then).
std::string browser_engine_flags(const char* user_flags, bool running_as_root);

// Loads the module and makes its back end; none, with the reason in `problem`, when it cannot be loaded.
// Before the first load it sets the web engine's flags (see above), and without a display software
// rendering. The module stays loaded for the rest of the process.
std::unique_ptr<BrowserBackend> load_browser_backend(std::string& problem);

} // namespace rova::platform
