// The settings store: a hierarchical store of string values under five roots, shared by every engine the
// user runs. Key paths name keys below a root with `\` (or `/`) between key names; empty key names are
// skipped and key and value names match without regard to ASCII case. The empty value name is the key's
// default value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rova {

enum class SettingsRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

std::string_view root_name(SettingsRoot root);

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual bool key_exists(SettingsRoot root, std::string_view key) = 0;
    // The value, or nothing when the key or the value is missing (or the store cannot be read).
    virtual std::optional<std::string> read(SettingsRoot root, std::string_view key,
                                            std::string_view name) = 0;
    // Creates the key and its parents when missing, then writes the value. False when the store failed.
    virtual bool write(SettingsRoot root, std::string_view key, std::string_view name,
                       std::string_view value) = 0;
    // Creates the key and its parents. False when the store failed.
    virtual bool create_key(SettingsRoot root, std::string_view key) = 0;
    // Deletes the key with its values and every key below it. False when there was no such key; a root
    // itself is never deleted.
    virtual bool delete_key(SettingsRoot root, std::string_view key) = 0;
    // False when there was no such value.
    virtual bool delete_value(SettingsRoot root, std::string_view key, std::string_view name) = 0;
};

// The key path in its stored form: key names joined by `\`, empty names dropped, ASCII letters folded to
// lower case.
std::string normalized_key(std::string_view key);
std::string folded_name(std::string_view name);

} // namespace rova
