// Start-up, the run and the exit path of one engine process.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/version.h"
#include "package/package.h"
#include "package/package_state.h"
#include "platform/folder_lock.h"
#include "platform/instance_counter.h"
#include "platform/platform.h"
#include "platform/runtime_folder.h"
#include "script/engine_host.h"

namespace rova {

// The engine's exit statuses.
inline constexpr int kExitRan = 0;        // the object ran and ended
inline constexpr int kExitFatalStart = 1; // nothing ran: no package, a damaged one, no display...
inline constexpr int kExitUsage = 2;      // the command line was not understood

struct StartupOptions {
    std::vector<std::string> parameters;     // the package path (may be empty) and what follows it
    std::string executable;                  // the path the engine was started by, for the default package
    std::string engine_program;              // this executable, for restarting and `app.execute`
    std::vector<std::string> engine_options; // the "--" options, passed on to a restarted engine
    int timeout_seconds = 0;                 // 0: no time limit
    bool trace = false;
    std::string app_folder;     // the object's own folder when it runs from a temporary package
    bool quiet_failure = false; // the one retry after a failed extraction: the first engine reported it
    bool show_errors = false;   // every script error is printed on standard error as FILE:LINE: message
};

// The package path when none is given: a program not named "rovavudar" runs the package of its own
// name beside it (a link named clock runs clock.vop); otherwise empty.
std::string default_package_path(const std::string& executable);

// What start-up does before it needs the display: the runtime folder (with the working folders of engines
// that are gone removed), the engine's registration and the package extracted into a new, locked working
// folder. It needs no platform, so it can run while the platform starts.
struct StartupPreparation {
    std::filesystem::path runtime_folder; // empty when it could not be made
    std::string runtime_folder_problem;
    std::string runtime_folder_note; // why the fallback folder is used; empty when it is not
    InstanceRegistration engine_instance;
    std::string package_path;
    bool is_package = false;    // the path names a ".vop"
    bool package_found = false; // ... and it is a regular file
    PackageState package;       // the extracted package's state, for the Engine
    package::ExtractOutcome extracted;
    platform::FolderLock working_folder_lock; // held from extraction to the exit path
};
// Reads nothing from the process environment itself: the caller passes it in, read beforehand.
StartupPreparation prepare_startup(const StartupOptions& options, const RuntimeEnvironment& environment);

// Runs one object from start to exit path: kExitRan, or kExitFatalStart after one message (also when
// the engine cannot have a private runtime folder or cannot enter its working folder).
int run_engine(const StartupOptions& options, platform::Platform& platform, EngineHost& host);
// The same with the preparation already done.
int run_engine(const StartupOptions& options, platform::Platform& platform, EngineHost& host,
               StartupPreparation prepared);

} // namespace rova
