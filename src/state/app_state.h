// The engine process as a whole: how it was started and the flags that steer its shutdown.
#pragma once

#include <string>
#include <vector>

namespace rova {

namespace platform {
class Platform;
}

struct AppState {
    std::string package_path;            // as given on the command line
    std::string package_name;            // its file name without extension
    std::vector<std::string> parameters; // the engine's command-line parameters; [0] is the package path
    std::string engine_program;          // this executable, for starting further engines
    bool keep_folder = false;            // `app.close(1)`: the working folder stays after the run
    bool cancel_close = false;           // a handler refused the close that is under way
    bool booster = false;                // the idle handler runs again at once
    bool shutdown_done = false;
    bool shutdown_running = false;          // `unload` / `terminate` of a shutdown are running
    platform::Platform* platform = nullptr; // none in tests that run without a window system
};

} // namespace rova
