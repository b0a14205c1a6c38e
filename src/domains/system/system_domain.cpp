// The `system` domain: machine state, the engine's own facts, programs and child processes, boxes, the
// clipboard and the switches a script sets while it initializes.
#include <string>

#include "base/version.h"
#include "domains/domain_handlers.h"
#include "domains/system/desktop_opener.h"
#include "domains/system/system_domain_parts.h"
#include "domains/system/system_tables.h"
#include "package/package.h"
#include "platform/instance_counter.h"
#include "platform/machine_info.h"
#include "platform/runtime_folder.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/command_line_words.h"

namespace rova {

namespace {

// A blocking process.create waits at most 300 000 ms, which is five minutes.
constexpr int kProcessWaitMs = 300'000;
// The `_objectversion` switch keeps at most the first 19 characters of its argument.
constexpr std::size_t kObjectVersionLength = 19;
// These are the lengths given to computer_name and user_name.
constexpr std::size_t kComputerNameLength = 15;
constexpr std::size_t kUserNameLength = 255;

// The handlers are declared here because kWords below refers to them before their definitions.
TextResult battery_command(Engine& engine);
TextResult engine_command(Engine& engine);
TextResult ignore_critical_errors(Engine& engine);
TextResult winapi_command(Engine& engine);
TextResult memory_info(Engine& engine);
TextResult load_library(Engine& engine);
TextResult last_error_report(Engine& engine);
TextResult priority_command(Engine& engine);
TextResult do_events(Engine& engine);
TextResult beep_command(Engine& engine);
TextResult platform_command(Engine& engine);
TextResult os_command(Engine& engine);
TextResult language_command(Engine& engine);
TextResult execute_command(Engine& engine);
TextResult process_command(Engine& engine);
TextResult print_command(Engine& engine);
TextResult explore_command(Engine& engine);
TextResult colours_command(Engine& engine);
TextResult computer_name_command(Engine& engine);
TextResult user_name_command(Engine& engine);
TextResult taskbar_switch(Engine& engine);
TextResult hidden_switch(Engine& engine);
TextResult debug_switch(Engine& engine);
TextResult object_version_switch(Engine& engine);
TextResult unique_id_command(Engine& engine);
TextResult message_command(Engine& engine);

// One entry of the field-2 table: the exact word and the handler it runs.
struct SystemWord {
    std::string_view word;
    TextResult (*handler)(Engine&);
};

// Keyword field 2, in the order the words have always been tested.
constexpr SystemWord kWords[] = {
    {"battery", battery_command},
    {"rovavudar", engine_command},
    {"ignorecriticalerrors", ignore_critical_errors},
    {"winapi", winapi_command},
    {"getmemoryinfo", memory_info},
    {"loadlibrary", load_library},
    {"lasterror", last_error_report},
    {"priority", priority_command},
    {"doevents", do_events},
    {"beep", beep_command},
    {"plateform", platform_command},
    {"os", os_command},
    {"clipboard", clipboard_command},
    {"language", language_command},
    {"execute", execute_command},
    {"process", process_command},
    {"print", print_command},
    {"explore", explore_command},
    {"getcolors", colours_command},
    {"getcomputername", computer_name_command},
    {"getusername", user_name_command},
    {"_showintaskbar", taskbar_switch},
    {"_hidden", hidden_switch},
    {"_debugmode", debug_switch},
    {"_objectversion", object_version_switch},
    {"createuniqueid", unique_id_command},
    {"message", message_command},
    {"dialog", dialog_command},
};

TextResult battery_command(Engine& engine) {
    std::string_view word = engine.keyword(3);
    // The power status is read anew on every call, from the configured folder. It is read even
    // when the word turns out to be unknown, and all five answers come from that one reading.
    PowerStatus power = read_power_status(engine.system_command.power_supply_folder);
    if (word == "aclinestatus") return number_text(power.ac_line);
    if (word == "lifepercent") return number_text(power.life_percent);
    if (word == "lifetime") return number_text(power.life_seconds);
    if (word == "fulllifetime") return number_text(power.full_life_seconds);
    if (word == "batteryflag") return number_text(power.battery_flag);
    return unknown_command(engine);
}

TextResult engine_command(Engine& engine) {
    std::string_view word = engine.keyword(3);
    if (word == "countinstances") {
        std::filesystem::path folder = engine.package.runtime_folder;
        // The package's runtime folder wins. Only when it is empty is the system's runtime folder
        // used to count instances.
        if (folder.empty()) folder = runtime_folder_path(engine.system.folders.runtime);
        return number_text(count_instances(folder, kInstanceBaseName));
    }
    if (word == "version") return std::string(kEngineVersion);
    if (word == "filename") return engine_executable_path();
    return unknown_command(engine);
}

// deliberate: the system shows no dialogs for failed drives here, so the switch has nothing to change.
TextResult ignore_critical_errors(Engine&) {
    return std::nullopt;
}

TextResult winapi_command(Engine& engine) {
    // Within this file, only noting_failure changes last_os_error. "errormsg" explains argument 1,
    // or the recorded error when the argument is absent.
    int last_error = engine.system_command.last_os_error;
    std::string_view word = engine.keyword(3);
    if (word == "lasterror") return number_text(last_error);
    if (word == "errormsg") return system_error_text(int_arg(engine, 1, last_error));
    return unknown_command(engine);
}

TextResult memory_info(Engine&) {
    MemoryStatus memory = read_memory_status();
    // The three numbers are joined by "^^", for example "42^^8000000^^3000000": load percent, then
    // total KiB, then available KiB.
    return number_text(memory.load_percent) + "^^" + number_text(memory.total_kib) + "^^" +
           number_text(memory.available_kib);
}

// Keeps the error number of a failed call for `system.winapi.lasterror`.
bool noting_failure(Engine& engine, bool succeeded) {
    // A success leaves the previous number in place. So `system.winapi.lasterror` tells the most
    // recent failure, not the outcome of the last call.
    if (!succeeded) engine.system_command.last_os_error = last_system_error();
    return succeeded;
}

TextResult load_library(Engine& engine) {
    // Argument 1 goes through script_path first, so "a\lib.dll" is loaded as "a/lib.dll".
    return truth(noting_failure(engine, load_shared_library(script_path(engine.argument(1)))));
}

TextResult last_error_report(Engine& engine) {
    return engine.error_report;
}

TextResult priority_command(Engine& engine) {
    // The level words are compared exactly. Any other word, or none, leaves the priority unchanged
    // and still succeeds.
    std::string_view level = engine.argument(1);
    if (level == "high") set_thread_priority(ThreadPriority::High);
    if (level == "normal") set_thread_priority(ThreadPriority::Normal);
    if (level == "low") set_thread_priority(ThreadPriority::Low);
    return std::nullopt;
}

// Side effects: the message loop runs, so queued events, timers and window handlers may run here.
TextResult do_events(Engine& engine) {
    // Finished child processes are reaped before the event loop runs.
    engine.system_command.processes.reap_finished();
    engine.desktop().process_events();
    return std::nullopt;
}

TextResult beep_command(Engine& engine) {
    engine.desktop().beep();
    return std::nullopt;
}

TextResult platform_command(Engine& engine) {
    // This gives the value that the most recent `system.os` stored, because only os_command
    // updates platform_id.
    return number_text(engine.system_command.platform_id);
}

TextResult os_command(Engine& engine) {
    OsVersion version = os_version();
    engine.system_command.platform_id = version.platform;
    // The name is the last matching rule in version_name, for example "WINXP" for version 5.1.
    return std::string(version_name(version.major, version.minor, version.platform));
}

TextResult language_command(Engine&) {
    return std::string(language_name(user_language_id()));
}

TextResult execute_command(Engine& engine) {
    // Arguments 1 to 3 are passed to the desktop opener with the Open verb, and its number is the
    // result. print and explore below throw that number away, and explore passes an empty second
    // and third argument.
    return number_text(open_with_desktop(engine.system_command.processes, OpenVerb::Open, engine.argument(1),
                                         engine.argument(2), engine.argument(3)));
}

TextResult print_command(Engine& engine) {
    (void)open_with_desktop(engine.system_command.processes, OpenVerb::Print, engine.argument(1),
                            engine.argument(2), engine.argument(3));
    return std::nullopt;
}

TextResult explore_command(Engine& engine) {
    (void)open_with_desktop(engine.system_command.processes, OpenVerb::Explore, engine.argument(1), {}, {});
    return std::nullopt;
}

// The program: the application when given, else the command line's first word. The argument vector:
// the command line's words, or the application alone when the command line is empty.
SpawnRequest process_request(const Engine& engine) {
    // Argument 2 is the program, argument 3 the command line and argument 4 the working folder.
    // With an empty program and a command line whose first word is "tool.exe", that word becomes
    // the program. With a program "C:\tool.exe" and no command line, the argument vector is just
    // "C:/tool.exe".
    SpawnRequest request;
    request.program = script_path(engine.argument(2));
    request.arguments = split_command_line(engine.argument(3));
    if (request.arguments.empty() && !request.program.empty()) request.arguments.push_back(request.program);
    if (request.program.empty() && !request.arguments.empty())
        request.program = script_path(request.arguments[0]);
    request.folder = script_path(engine.argument(4));
    return request;
}

// A slot that holds no process answers -1.
TextResult process_command(Engine& engine) {
    // Argument 1 picks the slot and defaults to 0.
    ChildProcesses& processes = engine.system_command.processes;
    std::string_view word = engine.keyword(3);
    int slot = int_arg(engine, 1, 0);
    if (word == "create") {
        bool created = noting_failure(engine, processes.start(slot, process_request(engine)));
        // When argument 5 is 0, the result is whether the start succeeded. Otherwise the statement
        // blocks for up to kProcessWaitMs, releases the slot and gives the exit code, or -1 when
        // there is none.
        if (int_arg(engine, 5, 0) == 0) return truth(created);
        return number_text(processes.wait_and_release(slot, kProcessWaitMs).value_or(-1));
    }
    if (word == "getexitcode") return number_text(processes.exit_code(slot).value_or(-1));
    if (word == "free") {
        // Releasing is done without a result, whatever the slot held.
        processes.release(slot);
        return std::nullopt;
    }
    return unknown_command(engine);
}

TextResult colours_command(Engine& engine) {
    // This answers with the colour depth the desktop reports.
    return number_text(engine.desktop().colour_depth());
}

TextResult computer_name_command(Engine&) {
    return computer_name(kComputerNameLength);
}

TextResult user_name_command(Engine&) {
    return user_name(kUserNameLength);
}

TextResult taskbar_switch(Engine& engine) {
    // These switches are only stored here. Each is set from the truth of argument 1.
    engine.system_command.switches.show_in_taskbar = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult hidden_switch(Engine& engine) {
    engine.system_command.switches.hidden = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult debug_switch(Engine& engine) {
    engine.system_command.switches.debug_mode = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult object_version_switch(Engine& engine) {
    // A shorter argument is kept whole. For example, a 25-character text keeps its first 19
    // characters.
    engine.system_command.switches.object_version =
        std::string(engine.argument(1).substr(0, kObjectVersionLength));
    return std::nullopt;
}

TextResult unique_id_command(Engine& engine) {
    // The identifier comes from the package's random state, so each call advances that state.
    return package::random_token(engine.package.random);
}

// Side effects: a modal box; the message loop runs until it is closed.
TextResult message_command(Engine& engine) {
    std::string text(engine.argument(1));
    // Every '#' becomes a line break, so "a#b" shows two lines. No character is left that would
    // show a literal '#'.
    for (char& c : text)
        if (c == '#') c = '\n';
    engine.desktop().message_box(text);
    return std::nullopt;
}

} // namespace

// Each word in kWords is unique, so the scan finds at most one handler. An unknown word gives
// unknown_command.
TextResult system_domain(Engine& engine) {
    std::string_view word = engine.keyword(2);
    for (const SystemWord& entry : kWords)
        if (entry.word == word) return entry.handler(engine);
    return unknown_command(engine);
}

// The words are returned in the order that system_domain tests them.
std::vector<std::string_view> system_words() {
    std::vector<std::string_view> words;
    for (const SystemWord& entry : kWords)
        words.push_back(entry.word);
    return words;
}

} // namespace rova
