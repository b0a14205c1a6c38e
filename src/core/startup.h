// Start-up, the run and the exit path of one engine process.
#pragma once

#include <string>
#include <vector>

#include "core/engine_host.h"
#include "platform/platform.h"

namespace rova {

inline constexpr const char* kEngineVersion = "304";

struct StartupOptions {
    std::vector<std::string> parameters;     // the package path (may be empty) and what follows it
    std::string executable;                  // the path the engine was started by, for the default package
    std::string engine_program;              // this executable, for restarting and `app.execute`
    std::vector<std::string> engine_options; // the "--" options, passed on to a restarted engine
    int timeout_seconds = 0;                 // 0: no time limit
    bool trace = false;
};

// The package path when none is given: a program not named "rovavudar" runs the package of its own
// name beside it (a link named clock runs clock.vop); otherwise empty.
std::string default_package_path(const std::string& executable);

// Runs one object from start to exit path. Always 0.
int run_engine(const StartupOptions& options, platform::Platform& platform, EngineHost& host);

} // namespace rova
