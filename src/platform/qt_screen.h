// The Qt and X11 implementation of the screen and pointer access.
#pragma once

#include <memory>

#include "platform/screen_access.h"

namespace rova::platform {

std::unique_ptr<ScreenAccess> make_qt_screen();

} // namespace rova::platform
