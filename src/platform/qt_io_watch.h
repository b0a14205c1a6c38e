// The watch on Qt's event loop: socket notifiers and a timer, served whenever the loop runs.
#pragma once

#include <memory>

#include "platform/io_watch.h"

namespace rova::platform {

std::unique_ptr<IoWatch> make_qt_io_watch();

} // namespace rova::platform
