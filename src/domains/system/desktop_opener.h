// Opening documents, folders and addresses the way a script's `system.execute`, `print` and `explore`
// ask: a program is started directly with its parameters, anything else goes to the desktop's opener
// (`xdg-open`). No shell ever sees the script's texts.
#pragma once

#include <string_view>

#include "platform/child_processes.h"

namespace rova {

inline constexpr std::string_view kDesktopOpener = "xdg-open";

// The results scripts know from the old shell call: above 32 is success.
inline constexpr int kOpenSucceeded = 42;
inline constexpr int kOpenFileNotFound = 2;
inline constexpr int kOpenPathNotFound = 3;
inline constexpr int kOpenNoAssociation = 31;

enum class OpenVerb { Open, Print, Explore };

// Opens the file (relative to `folder` when that is given). Paths may use '\' as separator.
int open_with_desktop(ChildProcesses& processes, OpenVerb verb, std::string_view file,
                      std::string_view parameters, std::string_view folder);

} // namespace rova
