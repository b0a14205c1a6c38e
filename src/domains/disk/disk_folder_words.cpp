// `disk.folder…`: folders made, removed, tested and listed.
#include "domains/disk/disk_parts.h"
#include "platform/disk_files.h"
#include "script/args.h"

namespace rova::disk_words {

namespace {

TextResult folder_create(Engine&);
TextResult folder_remove(Engine&);
TextResult folder_exists(Engine&);
TextResult folder_list(Engine&);
TextResult folder_setassystem(Engine&);

// `disk.folder.<word>`
constexpr DiskWord kFolderWords[] = {
    {"create", "", "", folder_create},           {"remove", "", "", folder_remove},
    {"exists", "", "", folder_exists},           {"list", "", "", folder_list},
    {"setassystem", "", "", folder_setassystem},
};

TextResult folder_create(Engine& engine) {
    return truth(disk::make_folders(system_path(engine, engine.argument(1))));
}

// A relative path names a folder in the working folder, whatever folder the process stands in.
TextResult folder_remove(Engine& engine) {
    return truth(disk::remove_folder(system_path(engine, engine.argument(1))));
}

TextResult folder_exists(Engine& engine) {
    const std::string path = system_path(engine, engine.argument(1));
    return truth(!path.empty() && disk::path_facts(path).kind == disk::EntryKind::Folder);
}

TextResult folder_list(Engine& engine) {
    list_matching(engine, ListKind::Folders);
    return std::nullopt;
}

// The system mark has no meaning here: accepted, and nothing changes.
TextResult folder_setassystem(Engine&) {
    return std::nullopt;
}

} // namespace

TextResult folder_group(Engine& engine) {
    return run_disk_word(engine, kFolderWords);
}

} // namespace rova::disk_words
