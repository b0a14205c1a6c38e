/*
 * Turns the words after the program name into an EngineCommandLine in one left-to-right pass. Each
 * recognised option is recorded in engine_options together with its value, so it can be passed on
 * again later. Flags set fields directly; the other options take the next word. Help and version
 * stop the scan at once, and any error returns a Refuse line with a one-line problem. Words that
 * are not options, and every word after "--", become parameters.
 */
#include "engine/command_line.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace rova {

namespace {

enum class OptionKind { Flag, Seconds, Folder, LogFile };

struct EngineOption {
    std::string_view name;
    OptionKind kind;
};

// Every option the engine takes; each is passed on unchanged to an engine started again after a
// failed extraction.
constexpr EngineOption kEngineOptions[] = {
    {"--headless", OptionKind::Flag},     {"--trace", OptionKind::Flag},  {"--timeout", OptionKind::Seconds},
    {"--app-folder", OptionKind::Folder}, {"--log", OptionKind::LogFile}, {"--retry", OptionKind::Flag},
};

// One year in seconds (31,536,000), which fits in an int.
constexpr long kLongestTimeout = 86'400L * 365;

const EngineOption* find_option(std::string_view word) {
    for (const EngineOption& option : kEngineOptions)
        if (option.name == word) return &option;
    return nullptr;
}

bool read_seconds(std::string_view text, int& seconds) {
    long value = 0;
    // The end check rejects trailing text such as "10s"; zero, negative values and anything over a
    // year are refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > kLongestTimeout)
        return false;
    seconds = static_cast<int>(value);
    return true;
}

EngineCommandLine refused(std::string problem) {
    EngineCommandLine line;
    line.action = CommandLineAction::Refuse;
    line.problem = std::move(problem);
    return line;
}

// Called only for Flag options; each flag name sets its own field.
void take_flag(EngineCommandLine& line, std::string_view name) {
    if (name == "--headless") line.headless = true;
    if (name == "--trace") line.options.trace = true;
    if (name == "--retry") line.options.quiet_failure = true;
}

} // namespace

EngineCommandLine parse_engine_command_line(std::span<const std::string_view> words) {
    EngineCommandLine line;
    bool options_ended = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // "-h" counts as an option only before the first parameter; after the package path it goes
        // to the object. A lone "-" or "-x" is a parameter.
        if (options_ended || !(word.starts_with("--") || (word == "-h" && line.options.parameters.empty()))) {
            line.options.parameters.emplace_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        if (word == "--help" || (word == "-h" && line.options.parameters.empty())) {
            line.action = CommandLineAction::Help;
            return line;
        }
        if (word == "--version") {
            line.action = CommandLineAction::Version;
            return line;
        }
        const EngineOption* option = find_option(word);
        if (option == nullptr) {
            // An unknown option that comes after the package hints that the object's own words
            // belong after "--".
            if (!line.options.parameters.empty())
                return refused("unknown option '" + std::string(word) +
                               "' after the package (words for the object go after --)");
            return refused("unknown option '" + std::string(word) + "'");
        }
        // The option word is recorded before its value, so the pair stays in order for a restart.
        line.options.engine_options.emplace_back(word);
        if (option->kind == OptionKind::Flag) {
            take_flag(line, word);
            continue;
        }
        if (i + 1 >= words.size()) {
            if (option->kind == OptionKind::Seconds)
                return refused(std::string(word) + " needs a number of seconds");
            if (option->kind == OptionKind::LogFile)
                return refused(std::string(word) + " needs a file name (or - for standard error)");
            return refused(std::string(word) + " needs a value");
        }
        // The next word is taken as the value even when it starts with "--". For example,
        // "--timeout --trace" is refused as a bad number.
        const std::string_view value = words[++i];
        if (option->kind == OptionKind::LogFile) {
            // A restarted engine starts in another folder: it gets the file by its absolute path.
            std::error_code error;
            // For example, "--log out.txt" typed in /home/u is stored, and passed on, as
            // "/home/u/out.txt".
            line.log_file =
                value == "-" ? std::string(value) : std::filesystem::absolute(value, error).string();
            // If the path cannot be made absolute, the word as typed is kept.
            if (error) line.log_file = std::string(value);
            line.options.engine_options.push_back(line.log_file);
            continue;
        }
        line.options.engine_options.emplace_back(value);
        if (option->kind == OptionKind::Seconds) {
            if (!read_seconds(value, line.options.timeout_seconds))
                return refused("bad " + std::string(word) + " value '" + std::string(value) +
                               "' (a whole number of seconds, 1 or more)");
        } else {
            // The folder is stored as typed; a later --app-folder replaces an earlier one.
            line.options.app_folder = std::string(value);
        }
    }
    return line;
}

} // namespace rova
