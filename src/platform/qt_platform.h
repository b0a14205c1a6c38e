// The Qt implementation of the platform interfaces.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace rova::platform {

// Creates the application object. Headless: the offscreen platform, boxes print on standard output
// and dialogs take their default answer. Call once, on the main thread.
std::unique_ptr<Platform> make_qt_platform(int& argc, char** argv, bool headless);

} // namespace rova::platform
