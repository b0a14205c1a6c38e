// Menus on Qt: a QMenu holds the items; a form shows them in a QMenuBar of its own.
#pragma once

#include <memory>

#include "platform/menus.h"

namespace rova::platform {

// Headless: pop-ups return at once, as if dismissed.
std::unique_ptr<Menu> make_qt_menu(MenuEvents& events, bool headless);

} // namespace rova::platform
