// Other programs' windows on X11, through the window manager's EWMH properties.
#pragma once

#include <memory>

#include "platform/external_windows.h"

namespace rova::platform {

// Answers "cannot" everywhere when the application does not run on X11.
std::unique_ptr<ExternalWindows> make_x11_external_windows();

} // namespace rova::platform
