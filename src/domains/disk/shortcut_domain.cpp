// The `shortcut` domain: `shortcut.create(link, target, description, icon, arguments)` writes a desktop
// entry. A `.lnk` name becomes `.desktop`; the entry is written beside its place and renamed into it,
// executable by its owner. Nothing is reported: a shortcut that cannot be written is simply not there.
#include <filesystem>

#include "base/utf8.h"
#include "domains/disk/desktop_entry.h"
#include "domains/domain_handlers.h"
#include "platform/disk_files.h"
#include "platform/user_folders.h"
#include "script/interpreter.h"
#include "services/command_line_words.h"
#include "services/system_path.h"
#include "state/engine.h"

namespace rova {

namespace {

TextResult create(Engine&);

// Keyword field 2.
constexpr EngineWord kWords[] = {
    {"create", create},
};

// Link paths of this many characters or more were never written; neither are they here.
constexpr std::size_t kLinkPathLimit = 260;
constexpr std::uint32_t kEntryMode = 0755; // a launcher must be executable to be trusted
// The user's standard folders for shortcuts: only these are made when missing.
constexpr std::string_view kStandardFolders[] = {"desktop", "startup", "programs"};

std::size_t characters(std::string_view text) {
    return utf8::is_valid(text) ? utf8::count(text) : text.size();
}

std::string absolute_path(const Engine& engine, std::string_view text) {
    const std::string path = system_path(engine, text);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// True when the folder is there, or is one of the user's standard folders and could be made.
bool folder_ready(const Engine& engine, const std::filesystem::path& folder) {
    if (disk::path_facts(folder.string()).kind == disk::EntryKind::Folder) return true;
    for (std::string_view name : kStandardFolders) {
        const std::optional<std::string> standard = shell_folder(engine.system.folders, name);
        if (standard && std::filesystem::path(*standard).lexically_normal() == folder.lexically_normal())
            return disk::make_folders(folder.string());
    }
    return false;
}

LaunchKind launch_kind(const std::string& target) {
    const disk::PathFacts facts = disk::path_facts(target);
    if (facts.kind == disk::EntryKind::File) {
        std::string lower = target;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (lower.ends_with(".vop")) return LaunchKind::Package;
        if ((facts.mode & 0111) != 0) return LaunchKind::Program;
    }
    return LaunchKind::Opener;
}

bool write_shortcut(Engine& engine) {
    const std::string_view link = engine.argument(1);
    if (link.empty() || engine.argument(2).empty() || characters(link) >= kLinkPathLimit) return false;
    const std::filesystem::path file = desktop_entry_path(absolute_path(engine, link));
    ShortcutEntry entry;
    std::string name = file.filename().string();
    entry.name = name.substr(0, name.size() - std::string_view(".desktop").size());
    entry.comment.assign(engine.argument(3));
    if (!engine.argument(4).empty()) entry.icon = absolute_path(engine, engine.argument(4));
    entry.target = absolute_path(engine, engine.argument(2));
    entry.kind = launch_kind(entry.target);
    entry.engine = engine.app.engine_program;
    entry.arguments = split_command_line(engine.argument(5));
    if (entry.kind == LaunchKind::Package && entry.engine.empty()) return false;
    const std::optional<std::string> text = desktop_entry_text(entry);
    if (!text || !folder_ready(engine, file.parent_path())) return false;
    disk::ReplacingWriter writer;
    return writer.open(file.string(), kEntryMode) && writer.write(*text) && writer.commit();
}

TextResult create(Engine& engine) {
    write_shortcut(engine);
    return std::nullopt;
}

} // namespace

TextResult shortcut_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    if (!engine.keyword(3).empty()) return unknown_command(engine);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return unknown_command(engine);
}

} // namespace rova
