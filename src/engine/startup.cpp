#include "engine/startup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "domains/ui/windows.h"
#include "engine/application_events.h"
#include "engine/idle.h"
#include "engine/image_parts.h"
#include "engine/message_link.h"
#include "engine/outside_stop.h"
#include "engine/shutdown.h"
#include "package/package.h"
#include "platform/instance_counter.h"
#include "platform/runtime_folder.h"
#include "platform/user_folders.h"
#include "script/events.h"
#include "script/interpreter.h"
#include "state/engine.h"

namespace rova {

namespace {

namespace fs = std::filesystem;

std::string lower_copy(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lowered;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Clears the platform's hooks into this run when the run ends, however it ends: they reach the Engine
// and the stop requests, which go with the run.
class RunHooks {
  public:
    explicit RunHooks(platform::Platform& platform) : m_platform(platform) {}
    ~RunHooks() {
        m_platform.set_stop_request_hook({});
        m_platform.set_display_lost_hook({});
    }
    RunHooks(const RunHooks&) = delete;
    RunHooks& operator=(const RunHooks&) = delete;

  private:
    platform::Platform& m_platform;
};

// The object identifier from the package header; an object without one goes by its package's name.
std::string window_class_of(const Engine& engine) {
    if (!engine.package.header.object_id.empty()) return engine.package.header.object_id;
    return engine.app.package_name.empty() ? std::string("rovavudar") : engine.app.package_name;
}

// The last of the run when the display is gone: the window system ends the process once this returns,
// so the shutdown and the exit path's clean-up happen here.
void end_without_display(Engine& engine, const fs::path& folder, platform::FolderLock& lock) {
    if (!engine.app.shutdown_done) shutdown(engine);
    engine.extern_messages.inbox.reset(); // its socket file goes; the display's changes went with it
    if (!engine.app.keep_folder)
        package::remove_working_folder(folder);
    else
        lock.keep_folder();
    std::fflush(stdout);
}

std::string name_without_extension(const std::string& path) {
    std::string name = path;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// The run itself, from the extracted package to the exit path. The Engine lives only here, so every
// table goes when it returns. kExitFatalStart when the package could not be run.
int run_object(const StartupOptions& options, const std::string& package_path, platform::Platform& platform,
               EngineHost& host, PackageState& prepared, const package::ExtractOutcome& extracted,
               platform::FolderLock& lock) {
    Engine engine{&host};
    engine.tracing = options.trace;
    engine.show_errors = options.show_errors;
    engine.app.platform = &platform;
    engine.use_desktop(&platform.desktop());
    engine.package = std::move(prepared);
    engine.app.package_path = package_path;
    // Absolute, because the working folder becomes the current folder before the script runs.
    std::error_code absolute_error;
    engine.package.package_path = fs::absolute(package_path, absolute_error);
    if (absolute_error) engine.package.package_path = package_path;
    if (!options.app_folder.empty())
        engine.package.app_folder = fs::absolute(options.app_folder, absolute_error);
    engine.app.package_name = name_without_extension(package_path);
    engine.app.parameters = options.parameters;
    engine.app.engine_program = options.engine_program;

    if (!extracted.done) {
        // Reported once, by the engine the person started: its retry stays quiet, so no message comes
        // after the shell has its prompt back.
        if (!options.quiet_failure)
            std::fprintf(stderr, "rovavudar: %s: %s\n", package_path.c_str(), extracted.problem.c_str());
        const bool no_restart =
            options.parameters.size() > 1 && lower_copy(trimmed(options.parameters[1])) == "/norestart";
        if (!no_restart) {
            std::vector<std::string> arguments = options.engine_options;
            arguments.push_back("--retry");
            arguments.push_back("--"); // a package path may start with dashes
            arguments.push_back(package_path);
            arguments.push_back("/norestart");
            platform.start_process(options.engine_program, arguments);
        }
        if (!engine.package.working_folder_bare.empty())
            package::remove_working_folder(engine.package.working_folder_bare);
        return kExitFatalStart;
    }

    const fs::path folder = engine.package.working_folder_bare;
    std::error_code error;
    fs::current_path(folder, error);
    if (error) {
        // The script's relative paths would name files elsewhere: it does not run.
        std::fprintf(stderr, "rovavudar: cannot enter the working folder %s: %s\n", folder.c_str(),
                     error.message().c_str());
        package::remove_working_folder(folder);
        return 1;
    }
    engine.app.keep_folder = false;
    engine.line_map = merge_image_parts(folder);

    OutsideStop stop(options.timeout_seconds, engine, platform);
    RunHooks hooks(platform);
    platform.set_stop_request_hook([&stop] { stop.request(); });
    platform.set_display_lost_hook([&engine, &folder, &lock] { end_without_display(engine, folder, lock); });
    // Every window of the object carries its identity, so the desktop tells objects apart; set before
    // the first box of `initialize` can make a window. The application title starts empty here, so a
    // title the script gives in `initialize` stays.
    platform.set_window_class(window_class_of(engine));
    platform.set_application_title("");
    auto image = ScriptImage::load_file(folder / "identity.zexe");
    if (image) {
        engine.image = image.release_value();
        // Parts that joined (a part not ending with a line end) leave no map to trust: image lines then.
        if (engine.line_map.line_count() != engine.image.line_count()) engine.line_map.clear();
        raise_event(engine, "_initialize", RunMode::Now, 0, Scope::Global);
        raise_event(engine, "initialize", RunMode::Now, 0, Scope::Global);
    } else {
        // Without an image there is nothing to run: the run phase ends at once.
        std::fprintf(stderr, "rovavudar: identity.zexe: %s\n", image.error().message.c_str());
        host.request_quit();
    }

    EngineApplicationEvents application_events(engine);
    try {
        if (stop.requested()) stop.on_requested(engine);
        if (!engine.statement.stop && image) {
            create_main_window(engine);
            open_message_inbox(engine, platform);
            platform.set_application_events(&application_events);
            platform.set_idle_hook([&engine] { return run_idle_handler(engine); });
            platform.post([&engine] { finish_main_window_load(engine); });
            platform.run_loop();
        }
        if (!engine.app.shutdown_done) shutdown(engine);
    } catch (...) {
        if (!engine.app.shutdown_done) shutdown(engine);
    }
    platform.set_idle_hook({});
    platform.set_application_events(nullptr);
    close_engine_links(engine, platform);

    // Exit path: the Engine's tables go with it; the working folder unless the script kept it (then its
    // lock file goes, so that no later start takes it for a dead engine's folder).
    if (!engine.app.keep_folder)
        package::remove_working_folder(folder);
    else
        lock.keep_folder();
    return image ? kExitRan : kExitFatalStart;
}

} // namespace

std::string default_package_path(const std::string& executable) {
    const fs::path path(executable);
    if (path.stem() == "rovavudar" || executable.empty()) return {};
    fs::path package = path;
    package.replace_extension(".vop");
    return package.string();
}

StartupPreparation prepare_startup(const StartupOptions& options, const RuntimeEnvironment& environment) {
    StartupPreparation prepared;
    auto runtime_folder = ensure_runtime_folder(environment, &prepared.runtime_folder_note);
    if (runtime_folder) {
        prepared.runtime_folder = runtime_folder.value();
        // Working folders of engines that have ended without their exit path (killed, crashed).
        platform::remove_abandoned_folders(runtime_folder.value());
        auto entered = InstanceRegistration::enter(runtime_folder.value(), kInstanceBaseName);
        if (entered) prepared.engine_instance = entered.release_value();
    } else {
        prepared.runtime_folder_problem = runtime_folder.error().message;
    }

    prepared.package_path = options.parameters.empty() ? std::string() : options.parameters[0];
    if (prepared.package_path.empty()) prepared.package_path = default_package_path(options.executable);
    prepared.is_package = lower_copy(prepared.package_path).find(".vop") != std::string::npos;
    std::error_code error;
    prepared.package_found = prepared.is_package && fs::is_regular_file(prepared.package_path, error);
    if (!prepared.package_found || !runtime_folder) return prepared;

    prepared.package.runtime_folder = runtime_folder.value();
    package::ExtractRequest request;
    request.package = prepared.package_path;
    request.make_working_folder = true;
    request.register_instances = true;
    // The extraction answers its own failures; anything that still escapes it becomes one more.
    try {
        prepared.extracted = package::extract_package(prepared.package, request);
    } catch (const std::exception& error) {
        prepared.extracted = {false, error.what()};
    }
    if (prepared.extracted.done) {
        // Without the lock the folder still works; it is only never taken for a dead engine's.
        auto locked = platform::FolderLock::take(prepared.package.working_folder_bare);
        if (locked) prepared.working_folder_lock = locked.release_value();
    }
    return prepared;
}

int run_engine(const StartupOptions& options, platform::Platform& platform, EngineHost& host) {
    return run_engine(options, platform, host, prepare_startup(options, runtime_environment_from_process()));
}

int run_engine(const StartupOptions& options, platform::Platform& platform, EngineHost& host,
               StartupPreparation prepared) {
    Engine messages{&host}; // the fatal box's '#' handling, before any object exists
    const std::string& package_path = prepared.package_path;
    if (prepared.is_package) {
        if (!prepared.package_found) {
            fatal_message_box(messages, "Cannot find " + package_path + "##Engine version " + kEngineVersion);
            return kExitFatalStart;
        }
        if (prepared.runtime_folder.empty()) {
            fatal_message_box(messages,
                              "Cannot make a private runtime folder##" + prepared.runtime_folder_problem);
            return kExitFatalStart;
        }
        if (!prepared.runtime_folder_note.empty())
            std::fprintf(stderr, "rovavudar: %s; the runtime folder is %s\n",
                         prepared.runtime_folder_note.c_str(), prepared.runtime_folder.c_str());
        return run_object(options, package_path, platform, host, prepared.package, prepared.extracted,
                          prepared.working_folder_lock);
    }
    if (package_path.empty())
        fatal_message_box(messages, std::string("rovAvudar version ") + kEngineVersion);
    else
        fatal_message_box(messages, "Cannot read this file : " + package_path);
    return kExitFatalStart;
}

} // namespace rova
