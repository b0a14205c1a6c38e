// The Qt implementation of the platform interfaces.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace rova::platform {

// Creates the application object. Headless: the offscreen platform, boxes print on standard output
// and dialogs take their default answer. Call once, on the main thread.
std::unique_ptr<Platform> make_qt_platform(int& argc, char** argv, bool headless);

// Why the platform could not start: the display it would connect to cannot be reached. Empty when it
// can (and always when headless, or when Qt is asked for a platform other than xcb). Call before
// make_qt_platform, which ends the process when it cannot connect.
std::string display_problem(bool headless);

} // namespace rova::platform
