// The `disk` domain: files, folders, drives and the file dialogs, one group per keyword field 2.
#include <cctype>

#include "domains/disk/disk_parts.h"
#include "domains/disk/name_pattern.h"
#include "platform/disk_files.h"
#include "platform/drives.h"
#include "script/interpreter.h"
#include "services/script_path.h"

namespace rova {

namespace {

using disk_words::DiskWord;

// `disk.<group>`
constexpr EngineWord kGroups[] = {
    {"file", disk_words::file_group},
    {"folder", disk_words::folder_group},
    {"drive", disk_words::drive_group},
    {"dialogbox", disk_words::dialog_group},
};

} // namespace

// Chooses the group by keyword 2 from kGroups; an unknown group goes to unknown_command.
TextResult disk_domain(Engine& engine) {
    for (const EngineWord& group : kGroups) {
        if (group.keyword == engine.keyword(2)) return group.handler(engine);
    }
    return unknown_command(engine);
}

namespace disk_words {

// A word matches only when keywords 3, 4 and 5 all equal its fields, empty ones included:
// disk.dialogbox.save needs empty keywords 4 and 5, so save.getfilter reaches only its own entry.
TextResult run_disk_word(Engine& engine, std::span<const DiskWord> words) {
    for (const DiskWord& word : words) {
        if (word.third == engine.keyword(3) && word.fourth == engine.keyword(4) &&
            word.fifth == engine.keyword(5))
            return word.handler(engine);
    }
    return unknown_command(engine);
}

void list_matching(Engine& engine, ListKind kind) {
    const std::string path = system_path(engine, engine.argument(1));
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string_view pattern =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    // The array is created before the early return, so it exists even when nothing is listed.
    const int array = engine.variables.find_or_create(engine.argument(2));
    std::vector<disk::FolderEntry> entries;
    // A path ending in a slash, or a folder that cannot be listed, stores nothing.
    if (pattern.empty() || !disk::list_folder(folder, entries)) return;
    const disk::EntryKind wanted = kind == ListKind::Files ? disk::EntryKind::File : disk::EntryKind::Folder;
    // Matches fill the elements from 0 up, in the order list_folder returns them.
    std::int32_t element = 0;
    for (const disk::FolderEntry& entry : entries) {
        if (entry.kind == wanted && name_matches(pattern, entry.name))
            engine.variables.store_element(array, element++, entry.name);
    }
}

} // namespace disk_words

} // namespace rova
