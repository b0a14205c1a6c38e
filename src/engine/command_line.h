// The engine's command line as a person types it: options anywhere before `--`, the package path,
// then the words the object receives as its parameters.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/startup.h"

namespace rova {

enum class CommandLineAction { Run, Help, Version, Refuse };

struct EngineCommandLine {
    CommandLineAction action = CommandLineAction::Run;
    StartupOptions options; // parameters, engine_options, timeout, trace, folders; executable is the caller's
    bool headless = false;
    std::string log_file; // --log: "-" for standard error, else an absolute path; empty without
    std::string problem;  // one line naming the word not taken (Refuse)
};

// Reads the words after the program name. A word starting with "--" before a lone "--" is an option
// wherever it stands; the first other word is the package path and every later word a parameter.
EngineCommandLine parse_engine_command_line(std::span<const std::string_view> words);

} // namespace rova
