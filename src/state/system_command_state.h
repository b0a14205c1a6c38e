// What the `system` command keeps between statements: the switches a script sets while it initializes,
// the platform id of the last `system.os`, the child process slots and where power information lives.
#pragma once

#include <filesystem>
#include <string>

#include "platform/child_processes.h"
#include "platform/machine_info.h"

namespace rova {

// Read by the window code when it creates and shows the main window.
struct PresentationSwitches {
    bool show_in_taskbar = false; // the application keeps a taskbar button
    bool hidden = false;          // no window is shown
    bool debug_mode = false;      // accepted; nothing reads it
    std::string object_version;   // at most 19 characters, returned by `app.version`
};

struct SystemCommandState {
    PresentationSwitches switches;
    int platform_id = 0;   // 0 until the first `system.os`
    int last_os_error = 0; // the error number of the last operating-system call of this domain that failed
    ChildProcesses processes;
    std::filesystem::path power_supply_folder{kPowerSupplyFolder}; // tests point it at a folder of their own
};

} // namespace rova
