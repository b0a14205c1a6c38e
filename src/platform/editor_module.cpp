#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/editor_control.h"

#ifndef ROVA_EDITOR_MODULE_RELATIVE
#define ROVA_EDITOR_MODULE_RELATIVE "../lib/rovavudar/librova_editor.so"
#endif

namespace rova::platform {

namespace {

using MakeModule = EditorModule* (*)();
constexpr const char* kEntryPoint = "rova_make_editor_module";

} // namespace

std::string editor_module_path() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return {};
    return (program.parent_path() / ROVA_EDITOR_MODULE_RELATIVE).lexically_normal().string();
}

std::unique_ptr<EditorModule> load_editor_module(std::string& problem) {
    const std::string path = editor_module_path();
    if (path.empty()) {
        problem = "the program's own place is unknown";
        return nullptr;
    }
    // Never closed: editors made by the module live as long as their windows.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        problem = why != nullptr ? why : path;
        return nullptr;
    }
    auto make = reinterpret_cast<MakeModule>(dlsym(module, kEntryPoint));
    if (make == nullptr) {
        problem = path + " has no " + kEntryPoint;
        return nullptr;
    }
    std::unique_ptr<EditorModule> front(make());
    if (!front) problem = "the editor module could not start";
    return front;
}

} // namespace rova::platform
