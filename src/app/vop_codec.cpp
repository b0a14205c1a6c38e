// `vop compress IN OUT` and `vop expand IN OUT`: the package codec on single files.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "app/vop_commands.h"
#include "package/codec.h"

namespace rova::vop {

namespace {

using FileStep = Status (*)(const std::filesystem::path&, const std::filesystem::path&);

// Shared body of compress and expand: exactly two arguments, IN then OUT. A wrong count goes
// through fail, so it exits with 1 rather than usage_error's 2, and name only labels the messages.
int run_file_step(std::span<const std::string_view> args, std::string_view name, FileStep step) {
    if (args.size() != 2) return fail("usage: vop " + std::string(name) + " IN OUT");
    const std::filesystem::path in(args[0]);
    const std::filesystem::path out(args[1]);
    std::error_code error;
    // The error_code overload does not throw for a missing or unreadable input; it yields false,
    // so a folder or an absent path ends with "cannot read" before step runs.
    if (!std::filesystem::is_regular_file(in, error))
        return fail("cannot read '" + std::string(args[0]) + "'");
    const Status status = step(in, out);
    if (status.is_error())
        return fail(std::string(name) + " '" + std::string(args[0]) + "': " + status.error().message);
    return 0;
}

} // namespace

int compress_command(std::span<const std::string_view> args) {
    return run_file_step(args, "compress", codec::try_compress_file);
}

int expand_command(std::span<const std::string_view> args) {
    return run_file_step(args, "expand", codec::try_expand_file);
}

} // namespace rova::vop
