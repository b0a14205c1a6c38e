#include "platform/sound_module.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/module_files.h"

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
    return module_path(ROVA_SOUND_MODULE_RELATIVE);
}

bool sound_module_present() {
    const std::string path = sound_module_path();
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::unique_ptr<SoundBackend> load_sound_backend(std::string& problem) {
    // Qt 6.4's ffmpeg back end crashes when it plays with no output device; a choice of the user's wins.
    setenv("QT_MEDIA_BACKEND", "gstreamer", 0);
    auto make = reinterpret_cast<MakeBackend>(open_module_entry(sound_module_path(), kEntryPoint, problem));
    if (make == nullptr) return nullptr;
    std::unique_ptr<SoundBackend> backend(make());
    if (!backend) problem = "the media back end could not start";
    return backend;
}

} // namespace rova::platform
