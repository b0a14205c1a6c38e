/*
 * Builds the editor module's front: the module's file is found relative to the running program,
 * its entry point is looked up, and calling that entry point makes the front.
 */
#include "platform/editor_control.h"
#include "platform/module_files.h"

#ifndef ROVA_EDITOR_MODULE_RELATIVE
#define ROVA_EDITOR_MODULE_RELATIVE "../lib/rovavudar/librova_editor.so"
#endif

namespace rova::platform {

namespace {

using MakeModule = EditorModule* (*)();
constexpr const char* kEntryPoint = "rova_make_editor_module";

} // namespace

std::string editor_module_path() {
    return module_path(ROVA_EDITOR_MODULE_RELATIVE);
}

std::unique_ptr<EditorModule> load_editor_module(std::string& problem) {
    auto make = reinterpret_cast<MakeModule>(open_module_entry(editor_module_path(), kEntryPoint, problem));
    if (make == nullptr) return nullptr;
    // The pointer takes ownership of whatever the entry point returns; a null result means the
    // module loaded but made no front.
    std::unique_ptr<EditorModule> front(make());
    if (!front) problem = "the editor module could not start";
    return front;
}

} // namespace rova::platform
