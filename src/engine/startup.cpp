#include "engine/startup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "domains/ui/windows.h"
#include "engine/application_events.h"
#include "engine/idle.h"
#include "engine/image_parts.h"
#include "package/package.h"
#include "platform/instance_counter.h"
#include "platform/runtime_folder.h"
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

// Ends the run after the given time: stops the running handler, then asks the loop for the normal
// shutdown. A handler that still loops after the grace time is stopped for good.
class TimeLimit {
  public:
    TimeLimit(int seconds, Engine& engine, platform::Platform& platform) {
        if (seconds <= 0) return;
        engine.events.interrupt = &m_interrupt;
        m_thread = std::thread([this, seconds, &engine, &platform] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) return;
            m_time_up = true;
            m_interrupt = true;
            platform.post([this, &engine] { on_time_up(engine); });
            if (m_done.wait_for(lock, kGrace, [this] { return m_finished; })) return;
            m_interrupt = true; // shutdown handlers that never end are cut short too
            m_stop_for_good = true;
        });
    }
    ~TimeLimit() {
        if (!m_thread.joinable()) return;
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    bool time_up() const { return m_time_up; }

    // On the engine's thread: the stopped handler is done; `unload` and `terminate` get their turn.
    void on_time_up(Engine& engine) {
        if (!m_stop_for_good) m_interrupt = false;
        shutdown(engine);
        if (engine.app.cancel_close) {
            // The run's time limit is not negotiable: a refused close ends here all the same.
            engine.app.cancel_close = false;
            engine.statement.stop = true;
            engine.app.shutdown_done = true;
            engine.host().request_quit();
        }
    }

  private:
    static constexpr std::chrono::seconds kGrace{3};
    std::atomic<bool> m_interrupt{false};
    std::atomic<bool> m_time_up{false};
    std::atomic<bool> m_stop_for_good{false};
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// The object identifier from the package header; an object without one goes by its package's name.
std::string window_class_of(const Engine& engine) {
    if (!engine.package.header.object_id.empty()) return engine.package.header.object_id;
    return engine.app.package_name.empty() ? std::string("rovavudar") : engine.app.package_name;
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
               EngineHost& host, PackageState& prepared, const package::ExtractOutcome& extracted) {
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
    engine.app.keep_folder = false;
    engine.line_map = merge_image_parts(folder);

    TimeLimit limit(options.timeout_seconds, engine, platform);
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
        if (limit.time_up()) limit.on_time_up(engine);
        if (!engine.statement.stop && image) {
            create_main_window(engine);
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

    // Exit path: the Engine's tables go with it; the working folder unless the script kept it.
    if (!engine.app.keep_folder) package::remove_working_folder(folder);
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
    auto runtime_folder = ensure_runtime_folder(environment);
    if (runtime_folder) {
        prepared.runtime_folder = runtime_folder.value();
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
            std::fprintf(stderr, "rovavudar: %s\n", prepared.runtime_folder_problem.c_str());
            return kExitFatalStart;
        }
        return run_object(options, package_path, platform, host, prepared.package, prepared.extracted);
    }
    if (package_path.empty())
        fatal_message_box(messages, std::string("rovAvudar version ") + kEngineVersion);
    else
        fatal_message_box(messages, "Cannot read this file : " + package_path);
    return kExitFatalStart;
}

} // namespace rova
