// Entry point of the author's tool: finds the sub-command and hands it the remaining arguments.
#include "app/vop_commands.h"
#include "base/version.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#ifndef ROVA_PROJECT_VERSION
#define ROVA_PROJECT_VERSION "unknown"
#endif

namespace rova::vop {

// Each sub-command lives in its own vop_<name>.cpp file.
int compile_command(std::span<const std::string_view> args);
int compress_command(std::span<const std::string_view> args);
int expand_command(std::span<const std::string_view> args);
int pack_command(std::span<const std::string_view> args);
int unpack_command(std::span<const std::string_view> args);
int info_command(std::span<const std::string_view> args);
int run_command(std::span<const std::string_view> args);
int install_command(std::span<const std::string_view> args);
int uninstall_command(std::span<const std::string_view> args);

namespace {

struct SubCommandEntry {
    std::string_view name;
    SubCommand run;
};

constexpr SubCommandEntry kSubCommands[] = {
    {"compile", compile_command}, {"pack", pack_command},         {"unpack", unpack_command},
    {"info", info_command},       {"compress", compress_command}, {"expand", expand_command},
    {"run", run_command},         {"install", install_command},   {"uninstall", uninstall_command},
};

// `vop SUB --help`: a --help before any -- asks for the sub-command's help (after --, it belongs to
// the object `vop run` starts).
bool asks_for_help(std::span<const std::string_view> args) {
    for (std::string_view arg : args) {
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

} // namespace

int fail(std::string_view message) {
    std::fprintf(stderr, "vop: %.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
}

int usage_error(std::string_view message) {
    std::fprintf(stderr, "vop: %.*s\n", static_cast<int>(message.size()), message.data());
    return 2;
}

} // namespace rova::vop

int main(int argc, char** argv) {
    using namespace rova::vop;
    if (argc < 2) {
        print_overview(stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    if (name == "--help" || name == "-h") return print_help({});
    if (name == "--version") {
        std::printf("vop %s (engine version %s)\n", ROVA_PROJECT_VERSION, rova::kEngineVersion);
        return 0;
    }
    if (name == "help") {
        if (args.size() > 1) return usage_error("help takes one sub-command");
        return print_help(args.empty() ? std::string_view() : args[0]);
    }
    for (const auto& entry : kSubCommands) {
        if (entry.name != name) continue;
        if (asks_for_help(args)) return print_help(name);
        // The sub-commands answer their own failures; what still escapes them (memory running out,
        // a file-system exception) ends the command with the same one-line message.
        try {
            return entry.run(args);
        } catch (const std::bad_alloc&) {
            return fail(std::string(name) + ": not enough memory");
        } catch (const std::exception& error) {
            return fail(std::string(name) + ": " + error.what());
        }
    }
    if (name.starts_with("-"))
        return usage_error("unknown option '" + std::string(name) + "' (try 'vop --help')");
    return usage_error("unknown sub-command '" + std::string(name) + "' (try 'vop --help')");
}
