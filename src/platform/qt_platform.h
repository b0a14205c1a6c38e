// The Qt implementation of the platform interfaces.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace rova::platform {

// Creates the application object. Headless: the offscreen platform, boxes print on standard output
// and dialogs take their default answer. Call once, on the main thread.
std::unique_ptr<Platform> make_qt_platform(int& argc, char** argv, bool headless);

// Why the platform could not start (no display to connect to), asked before make_qt_platform, which
// would abort; empty when it can start.
std::string display_problem(bool headless);

} // namespace rova::platform
