// Entry point of the author's tool: finds the sub-command and hands it the remaining arguments.
#include "app/vop_commands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace rova::vop {

// Each sub-command lives in its own vop_<name>.cpp file.
int compile_command(std::span<const std::string_view> args);
int compress_command(std::span<const std::string_view> args);
int expand_command(std::span<const std::string_view> args);
int pack_command(std::span<const std::string_view> args);
int unpack_command(std::span<const std::string_view> args);
int info_command(std::span<const std::string_view> args);
int run_command(std::span<const std::string_view> args);

namespace {

constexpr SubCommandEntry kSubCommands[] = {
    {"compile", compile_command, "vop compile SOURCE.z [-o IMAGE] [--strict]"},
    {"compress", compress_command, "vop compress IN OUT"},
    {"expand", expand_command, "vop expand IN OUT"},
    {"pack", pack_command,
     "vop pack FOLDER -o PACKAGE.vop [--family ID] [--object ID] [--parent ID] [--short TEXT] [--long TEXT] "
     "[--sources] [--filter NAMES]"},
    {"unpack", unpack_command, "vop unpack PACKAGE.vop -C FOLDER [--filter NAMES]"},
    {"info", info_command, "vop info PACKAGE.vop"},
    {"run", run_command, "vop run TARGET [--headless] [--timeout SECONDS] [--trace] [--log FILE]"},
};

void print_usage(std::FILE* out) {
    std::fprintf(out, "usage:\n");
    for (const auto& entry : kSubCommands)
        std::fprintf(out, "  %.*s\n", static_cast<int>(entry.usage.size()), entry.usage.data());
}

} // namespace

int fail(std::string_view message) {
    std::fprintf(stderr, "vop: %.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
}

} // namespace rova::vop

int main(int argc, char** argv) {
    using namespace rova::vop;
    if (argc < 2) {
        print_usage(stderr);
        return 2;
    }
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        print_usage(stdout);
        return 0;
    }
    std::vector<std::string_view> args(argv + 2, argv + argc);
    for (const auto& entry : kSubCommands) {
        if (entry.name == name) return entry.run(args);
    }
    return fail("unknown sub-command '" + std::string(name) + "' (try 'vop --help')");
}
