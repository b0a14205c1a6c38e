#include "platform/sound_module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef ROVA_SOUND_MODULE_RELATIVE
#define ROVA_SOUND_MODULE_RELATIVE "../lib/rovavudar/librova_sound.so"
#endif

namespace rova::platform {

namespace {

// The module's one entry point.
using MakeBackend = SoundBackend* (*)();
constexpr const char* kEntryPoint = "rova_make_sound_backend";

} // namespace

std::string sound_module_path() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return {};
    return (program.parent_path() / ROVA_SOUND_MODULE_RELATIVE).lexically_normal().string();
}

bool sound_module_present() {
    const std::string path = sound_module_path();
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::unique_ptr<SoundBackend> load_sound_backend(std::string& problem) {
    const std::string path = sound_module_path();
    if (path.empty()) {
        problem = "the program's own place is unknown";
        return nullptr;
    }
    // Qt 6.4's ffmpeg back end crashes when it plays with no output device; a choice of the user's wins.
    setenv("QT_MEDIA_BACKEND", "gstreamer", 0);
    // Never closed: the back end's objects and Qt's plugin code stay in use until the process ends.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        problem = why != nullptr ? why : path;
        return nullptr;
    }
    auto make = reinterpret_cast<MakeBackend>(dlsym(module, kEntryPoint));
    if (make == nullptr) {
        problem = path + " has no " + kEntryPoint;
        return nullptr;
    }
    std::unique_ptr<SoundBackend> backend(make());
    if (!backend) problem = "the media back end could not start";
    return backend;
}

} // namespace rova::platform
