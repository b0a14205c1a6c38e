// Starting programs without a shell.
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include "platform/platform.h"

extern char** environ;

namespace rova::platform {

// argv[0] is the program path, followed by the arguments; the strings are copied because argv
// needs non-const char pointers.
long spawn_process(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string program_copy = program;
    argv.push_back(program_copy.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Any children that have already ended are reaped without waiting, so programs started earlier
    // do not remain as zombies.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    pid_t pid = -1;
    // The result is the new pid, or -1 when posix_spawn fails.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return static_cast<long>(pid);
}

} // namespace rova::platform
