// The keys the engine keeps under the settings store: the object key with its sections and window
// positions, the shared key, and the uninstall entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package/package_state.h"
#include "platform/settings_store.h"

namespace rova {

// `Software\vezezizid\` + family identifier + (`\` + object identifier), each part only when it is not
// empty, so an empty identifier never adds an empty key name.
std::string object_key(const PackageState& package);
// `Software\vezezizid\[Shared]`
std::string shared_key();
// The object or shared key + (`\` + section, when not empty) + `\`.
std::string section_key(std::string_view base, std::string_view section);

// A window's place as the window position store keeps it.
struct WindowPlace {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The object key + `\[Pos]\` + place name, under the current user.
std::string window_place_key(const PackageState& package, std::string_view place_name);
// Writes "Left", "Top", "Width" and "Height". False when the store failed.
bool save_window_place(SettingsStore& store, const PackageState& package, std::string_view place_name,
                       const WindowPlace& place);
// The stored place, when all four values exist, are numbers, and width and height are not 0.
std::optional<WindowPlace> load_window_place(SettingsStore& store, const PackageState& package,
                                             std::string_view place_name);

// An uninstall entry: each text is written only when it is not empty; the help text goes to both
// "HelpLink" and "URLInfoAbout".
struct UninstallEntry {
    std::string name; // the key name and "DisplayName"
    std::string uninstall_command;
    std::string install_location;
    std::string publisher;
    std::string help_link;
    std::string icon;
};

// `SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall` under the local machine.
inline constexpr std::string_view kUninstallParentKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Opens (creating) the parent key first, then the entry's own key, and writes the values. False when a
// key could not be made or a value not written.
bool write_uninstall_entry(SettingsStore& store, const UninstallEntry& entry);
bool delete_uninstall_entry(SettingsStore& store, std::string_view name);

} // namespace rova
