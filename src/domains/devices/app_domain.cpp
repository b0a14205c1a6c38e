// The `app` domain: the engine process as a whole (title, closing, identity, further engines).
#include <filesystem>

#include "domains/domain_handlers.h"
#include "platform/instance_counter.h"
#include "platform/platform.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/registry_keys.h"

namespace rova {

namespace {

// Summed argument texts of `app.execute` stay below this length.
constexpr std::size_t kExecuteArgumentBudget = 64'000;
// app.execute reads script arguments 1 up to this count and pads its list back up to it, so the
// started engine always sees the same number of positions.
constexpr int kExecuteArguments = 12;
// Passed to report_script_error when app.icon's path is empty or names no regular file.
constexpr char kIconMissing[] = " cannot be found.";

// Declared ahead so that kWords can name every handler before the definitions below.
TextResult app_booster(Engine&);
TextResult app_icon(Engine&);
TextResult app_minimize(Engine&);
TextResult app_restore(Engine&);
TextResult app_close(Engine&);
TextResult app_title(Engine&);
TextResult app_filename(Engine&);
TextResult app_name(Engine&);
TextResult app_familyid(Engine&);
TextResult app_version(Engine&);
TextResult app_getparam(Engine&);
TextResult app_execute(Engine&);
TextResult app_cancelclose(Engine&);
TextResult app_countinstances(Engine&);
TextResult app_uninstall(Engine&);

// `app.<word>`
constexpr EngineWord kWords[] = {
    {"booster", app_booster},
    {"icon", app_icon},
    {"minimize", app_minimize},
    {"restore", app_restore},
    {"close", app_close},
    {"title", app_title},
    {"filename", app_filename},
    {"name", app_name},
    {"familyid", app_familyid},
    {"version", app_version},
    {"getparam", app_getparam},
    {"execute", app_execute},
    {"cancelclose", app_cancelclose},
    {"countinstances", app_countinstances},
    {"uninstall", app_uninstall},
};

// Only records the flag in engine.app; no other code in this file reads it.
TextResult app_booster(Engine& engine) {
    engine.app.booster = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult app_icon(Engine& engine) {
    const std::string file(engine.argument(1));
    std::error_code error;
    // The error_code overload keeps is_regular_file from throwing, so a path that cannot be
    // examined is reported like a missing one and the icon stays as it was.
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
        report_script_error(engine, kIconMissing);
        return std::nullopt;
    }
    if (engine.app.platform) engine.app.platform->set_application_icon(file);
    return std::nullopt;
}

// Without a platform, this and the other window calls in this file do nothing and return no text.
TextResult app_minimize(Engine& engine) {
    if (engine.app.platform) engine.app.platform->minimize_all();
    return std::nullopt;
}

TextResult app_restore(Engine& engine) {
    if (engine.app.platform) engine.app.platform->restore_all();
    return std::nullopt;
}

// The running handler stops after this statement, unless `unload` or `terminate` refused the close.
TextResult app_close(Engine& engine) {
    // The flag is stored before shutdown is called and stays set even when the close is refused.
    engine.app.keep_folder = truth_arg(engine, 1);
    if (shutdown(engine)) engine.events.halt = true;
    return std::nullopt;
}

// An empty first argument turns the statement into a query for the current title; without a
// platform that query gives empty text.
TextResult app_title(Engine& engine) {
    if (!engine.argument(1).empty()) {
        if (engine.app.platform) engine.app.platform->set_application_title(engine.argument(1));
        return std::nullopt;
    }
    return engine.app.platform ? engine.app.platform->application_title() : std::string();
}

TextResult app_filename(Engine& engine) {
    return engine.app.package_path;
}

TextResult app_name(Engine& engine) {
    return engine.app.package_name;
}

TextResult app_familyid(Engine& engine) {
    return engine.package.family_id;
}

TextResult app_version(Engine& engine) {
    return engine.system_command.switches.object_version;
}

// n defaults to 1, and index 0 of parameters is never returned: with parameters {p, x}, n = 1
// gives x and n = 2 gives empty text.
TextResult app_getparam(Engine& engine) {
    const int n = int_arg(engine, 1, 1);
    // Outside 1..12 the result is no text at all, not empty text.
    if (n < 1 || n > 12) return std::nullopt;
    const auto& parameters = engine.app.parameters;
    return static_cast<std::size_t>(n) < parameters.size() ? parameters[static_cast<std::size_t>(n)]
                                                           : std::string();
}

// Starts another engine with the twelve arguments and one more empty one; the result is the start
// request's code as scripts know it (above 32 on success, 2 when the program could not start).
TextResult app_execute(Engine& engine) {
    std::vector<std::string> arguments;
    std::size_t budget = 0;
    // Sizes are summed before an argument is kept, so the one that brings the total to the budget
    // and every one after it are dropped: sizes 40000 and 30000 reach 70000 at the second, so only
    // the first is kept.
    for (int i = 1; i <= kExecuteArguments; ++i) {
        budget += engine.argument(i).size();
        if (budget >= kExecuteArgumentBudget) break;
        arguments.emplace_back(engine.argument(i));
    }
    // Padding to twelve and then adding one more entry always gives thirteen arguments, however
    // many were cut.
    while (static_cast<int>(arguments.size()) < kExecuteArguments)
        arguments.emplace_back();
    arguments.emplace_back();
    if (!engine.app.platform) return number_text(2);
    const long pid = engine.app.platform->start_process(engine.app.engine_program, arguments);
    // Any positive process id becomes 42, a value above 32; anything else becomes 2.
    return number_text(pid > 0 ? 42 : 2);
}

TextResult app_cancelclose(Engine& engine) {
    engine.app.cancel_close = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult app_countinstances(Engine& engine) {
    const std::string_view name = engine.argument(1);
    // An empty name counts the instances of this package's own object id; either name is prefixed
    // with kInstanceBaseName.
    const std::string full =
        std::string(kInstanceBaseName) + (name.empty() ? engine.package.header.object_id : std::string(name));
    return number_text(count_instances(engine.package.runtime_folder, full));
}

// `app.uninstall.create(name, uninstall command, location, publisher, help link, icon)` and
// `app.uninstall.remove(name)`. A store that refuses leaves everything as it was and reports nothing.
TextResult app_uninstall(Engine& engine) {
    // Without a settings store, neither create nor remove does anything, and nothing is reported.
    if (!engine.system.settings) return std::nullopt;
    if (engine.keyword(3) == "create") {
        UninstallEntry entry;
        entry.name = engine.argument(1);
        entry.uninstall_command = engine.argument(2);
        entry.install_location = engine.argument(3);
        entry.publisher = engine.argument(4);
        entry.help_link = engine.argument(5);
        entry.icon = engine.argument(6);
        write_uninstall_entry(*engine.system.settings, entry);
        return std::nullopt;
    }
    if (engine.keyword(3) == "remove") {
        delete_uninstall_entry(*engine.system.settings, engine.argument(1));
        return std::nullopt;
    }
    return unknown_command(engine);
}

} // namespace

TextResult app_command(Engine& engine) {
    // Linear scan on keyword 2; the first entry with an equal keyword wins.
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == engine.keyword(2)) return entry.handler(engine);
    }
    return unknown_command(engine);
}

std::vector<std::string_view> app_words() {
    // The keywords come out in kWords order.
    std::vector<std::string_view> words;
    for (const EngineWord& entry : kWords)
        words.push_back(entry.keyword);
    return words;
}

} // namespace rova
