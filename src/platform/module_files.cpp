/*
 * Finds modules relative to the running program's real file, read from the /proc/self/exe link,
 * and opens one for a single named entry point. An unknown program place or a failed open is
 * reported in `problem`.
 */
#include "platform/module_files.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace rova::platform {

std::string module_path(const char* relative) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return {};
    return (program.parent_path() / relative).lexically_normal().string();
}

void* open_module_entry(const std::string& path, const char* entry, std::string& problem) {
    if (path.empty()) {
        problem = "the program's own place is unknown";
        return nullptr;
    }
    // RTLD_NOW resolves every symbol at open, so a module with an unresolved dependency fails here
    // with dlerror's text rather than at a later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        problem = why != nullptr ? why : path;
        return nullptr;
    }
    void* found = dlsym(module, entry);
    if (found == nullptr) problem = path + " has no " + entry;
    return found;
}

} // namespace rova::platform
