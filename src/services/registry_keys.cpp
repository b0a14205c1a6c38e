/*
 * Builds the key names the engine keeps in the settings store and reads and writes values under
 * them. Keys are built by adding backslash-separated parts, skipping empty ones. Window places are
 * kept under the current user and uninstall entries under the local machine. Both are written one
 * value at a time through the SettingsStore, and the first failed write ends the call with false.
 */
#include "services/registry_keys.h"

#include <utility>

#include "script/expressions.h"

namespace rova {

namespace {

constexpr std::string_view kObjectRoot = "Software\\vezezizid";

// An empty part adds nothing, so no empty key name appears: root, then "" and then "B", gives
// root\B.
void append_part(std::string& key, std::string_view part) {
    if (part.empty()) return;
    key += '\\';
    key += part;
}

// A stored number: the whole text must be an integer.
std::optional<std::int32_t> stored_number(const std::optional<std::string>& text) {
    // A missing, empty or non-integer text gives none, which load_window_place treats as no stored
    // place.
    if (!text || text->empty() || !is_numeric_expression(*text)) return std::nullopt;
    return evaluate_integer(*text, 0);
}

} // namespace

std::string object_key(const PackageState& package) {
    std::string key(kObjectRoot);
    append_part(key, package.family_id);
    append_part(key, package.header.object_id);
    return key;
}

std::string shared_key() {
    return std::string(kObjectRoot) + "\\[Shared]";
}

std::string section_key(std::string_view base, std::string_view section) {
    std::string key(base);
    append_part(key, section);
    key += '\\';
    return key;
}

std::string window_place_key(const PackageState& package, std::string_view place_name) {
    std::string key = object_key(package) + "\\[Pos]";
    append_part(key, place_name);
    key += '\\';
    return key;
}

bool save_window_place(SettingsStore& store, const PackageState& package, std::string_view place_name,
                       const WindowPlace& place) {
    std::string key = window_place_key(package, place_name);
    // Written in the order Top, Left, Width, Height; a failed write returns false at once, and the
    // values already written stay in the store.
    const std::pair<std::string_view, std::int32_t> values[] = {
        {"Top", place.top}, {"Left", place.left}, {"Width", place.width}, {"Height", place.height}};
    for (const auto& [name, value] : values) {
        if (!store.write(SettingsRoot::CurrentUser, key, name, integer_to_text(value))) return false;
    }
    return true;
}

std::optional<WindowPlace> load_window_place(SettingsStore& store, const PackageState& package,
                                             std::string_view place_name) {
    std::string key = window_place_key(package, place_name);
    auto read = [&](std::string_view name) {
        return stored_number(store.read(SettingsRoot::CurrentUser, key, name));
    };
    auto top = read("Top");
    auto left = read("Left");
    auto width = read("Width");
    auto height = read("Height");
    // A stored width or height of 0 is refused the same way as a missing value.
    if (!top || !left || !width || !height || *width == 0 || *height == 0) return std::nullopt;
    // WindowPlace takes its fields in the order left, top, width, height, which differs from the
    // order they are read in.
    return WindowPlace{*left, *top, *width, *height};
}

bool write_uninstall_entry(SettingsStore& store, const UninstallEntry& entry) {
    if (!store.create_key(SettingsRoot::LocalMachine, kUninstallParentKey)) return false;
    std::string key = std::string(kUninstallParentKey);
    append_part(key, entry.name);
    if (!store.create_key(SettingsRoot::LocalMachine, key)) return false;
    // The values refer to the entry's own strings; help_link is written under two value names.
    const std::pair<std::string_view, const std::string&> values[] = {
        {"DisplayName", entry.name},
        {"UninstallString", entry.uninstall_command},
        {"InstallLocation", entry.install_location},
        {"Publisher", entry.publisher},
        {"HelpLink", entry.help_link},
        {"URLInfoAbout", entry.help_link},
        {"DisplayIcon", entry.icon},
    };
    for (const auto& [name, value] : values) {
        // Empty texts are skipped rather than written blank, so a failure can only come from a
        // text that is not empty.
        if (!value.empty() && !store.write(SettingsRoot::LocalMachine, key, name, value)) return false;
    }
    return true;
}

bool delete_uninstall_entry(SettingsStore& store, std::string_view name) {
    if (name.empty()) return false; // never the parent key itself
    std::string key = std::string(kUninstallParentKey);
    append_part(key, name);
    return store.delete_key(SettingsRoot::LocalMachine, key);
}

} // namespace rova
