// The engine's command line: options before or after the package, -- ending them, parameters kept in
// order, and each refused word named.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/command_line.h"

namespace rova {
namespace {

// Takes a braced list of words, as the cases below give them.
EngineCommandLine parse(std::vector<std::string_view> words) {
    return parse_engine_command_line(words);
}

// parameters holds the package followed by the words for the object, in order.
struct RunCase {
    std::vector<std::string_view> words;
    std::vector<std::string> parameters;
    bool headless;
    int timeout;
};

TEST(EngineCommandLine, OptionsBeforeOrAfterThePackage) {
    // Options count anywhere outside --, and any other word, /norestart included, is a parameter;
    // after -- every word is one, so --odd.vop can be the package, and no words at all still means
    // Run.
    const RunCase cases[] = {
        {{"a.vop"}, {"a.vop"}, false, 0},
        {{"--headless", "a.vop"}, {"a.vop"}, true, 0},
        {{"a.vop", "--headless", "--timeout", "5"}, {"a.vop"}, true, 5},
        {{"a.vop", "/norestart"}, {"a.vop", "/norestart"}, false, 0},
        {{"a.vop", "--", "--headless", "x"}, {"a.vop", "--headless", "x"}, false, 0},
        {{"--", "--odd.vop"}, {"--odd.vop"}, false, 0},
        {{"--timeout", "7", "a.vop", "p1", "--headless", "p2"}, {"a.vop", "p1", "p2"}, true, 7},
        {{}, {}, false, 0},
    };
    for (const RunCase& c : cases) {
        const EngineCommandLine line = parse(c.words);
        // The problem is printed so that a refused case shows why.
        ASSERT_EQ(line.action, CommandLineAction::Run) << line.problem;
        EXPECT_EQ(line.options.parameters, c.parameters);
        EXPECT_EQ(line.headless, c.headless);
        EXPECT_EQ(line.options.timeout_seconds, c.timeout);
    }
}

// engine_options must keep every option word with its value, in order and without the package, so
// a restarted engine can be given the same options.
TEST(EngineCommandLine, OptionsArePassedOnToARestartedEngine) {
    const EngineCommandLine line =
        parse({"a.vop", "--trace", "--timeout", "3", "--app-folder", "/src/clock"});
    EXPECT_EQ(line.options.engine_options,
              (std::vector<std::string>{"--trace", "--timeout", "3", "--app-folder", "/src/clock"}));
    EXPECT_TRUE(line.options.trace);
    EXPECT_EQ(line.options.app_folder, "/src/clock");
    EXPECT_FALSE(line.options.quiet_failure);
    // Only --retry sets quiet_failure.
    EXPECT_TRUE(parse({"--retry", "a.vop"}).options.quiet_failure);
}

TEST(EngineCommandLine, LogFileIsPassedOnByItsAbsolutePath) {
    const EngineCommandLine to_file = parse({"a.vop", "--log", "/tmp/engine.log"});
    EXPECT_EQ(to_file.log_file, "/tmp/engine.log");
    EXPECT_EQ(to_file.options.engine_options, (std::vector<std::string>{"--log", "/tmp/engine.log"}));
    // A relative log name must come back absolute and end in the given name.
    const EngineCommandLine relative = parse({"--log", "engine.log", "a.vop"});
    EXPECT_TRUE(relative.log_file.starts_with("/")) << relative.log_file;
    EXPECT_TRUE(relative.log_file.ends_with("/engine.log")) << relative.log_file;
    // - stands for standard error and stays as it is; without --log the name is empty.
    EXPECT_EQ(parse({"--log", "-", "a.vop"}).log_file, "-");
    EXPECT_EQ(parse({"a.vop"}).log_file, "");
}

TEST(EngineCommandLine, HelpAndVersion) {
    // Before the package both --help and -h ask for help; --version is honoured after the package
    // too.
    EXPECT_EQ(parse({"--help"}).action, CommandLineAction::Help);
    EXPECT_EQ(parse({"-h"}).action, CommandLineAction::Help);
    EXPECT_EQ(parse({"a.vop", "--version"}).action, CommandLineAction::Version);
    // After --, and as a parameter, they belong to the object.
    EXPECT_EQ(parse({"a.vop", "--", "--help"}).action, CommandLineAction::Run);
    EXPECT_EQ(parse({"a.vop", "-h"}).action, CommandLineAction::Run);
}

struct RefusedCase {
    std::vector<std::string_view> words;
    std::string_view problem;
};

TEST(EngineCommandLine, RefusedWordsAreNamed) {
    // An unknown option after the package gets a hint about --, and --timeout must be a whole
    // number of 1 or more, which refuses 0, negatives, words and values too large to hold.
    const RefusedCase cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"a.vop", "--bogus"},
         "unknown option '--bogus' after the package (words for the object go after --)"},
        {{"--timeout"}, "--timeout needs a number of seconds"},
        {{"a.vop", "--timeout", "soon"}, "bad --timeout value 'soon' (a whole number of seconds, 1 or more)"},
        {{"--timeout", "0", "a.vop"}, "bad --timeout value '0' (a whole number of seconds, 1 or more)"},
        {{"--timeout", "-4"}, "bad --timeout value '-4' (a whole number of seconds, 1 or more)"},
        {{"--timeout", "99999999999999999999"},
         "bad --timeout value '99999999999999999999' (a whole number of seconds, 1 or more)"},
        {{"a.vop", "--app-folder"}, "--app-folder needs a value"},
        {{"a.vop", "--log"}, "--log needs a file name (or - for standard error)"},
    };
    for (const RefusedCase& c : cases) {
        const EngineCommandLine line = parse(c.words);
        EXPECT_EQ(line.action, CommandLineAction::Refuse);
        // Each message must match word for word.
        EXPECT_EQ(line.problem, c.problem);
    }
}

} // namespace
} // namespace rova
