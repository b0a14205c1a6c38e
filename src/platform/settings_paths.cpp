/*
 * Gives each settings root a fixed text name and brings key paths and names to one spelling,
 * lower-casing them and rejoining paths with one separator, so differently written paths compare
 * equal as strings.
 */
#include <cctype>

#include "platform/settings_store.h"

namespace rova {

std::string_view root_name(SettingsRoot root) {
    switch (root) {
    case SettingsRoot::ClassesRoot:
        return "classes_root";
    case SettingsRoot::CurrentUser:
        return "current_user";
    case SettingsRoot::LocalMachine:
        return "local_machine";
    case SettingsRoot::Users:
        return "users";
    case SettingsRoot::CurrentConfig:
        return "current_config";
    }
    // A value outside the five enumerators gets the current-user name.
    return "current_user";
}

std::string folded_name(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string normalized_key(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    std::size_t start = 0;
    // Trace "A//B\c": the pieces "a", "", "b" and "c" give "a\b\c". The empty piece between two
    // separators adds nothing, and neither does a leading or trailing separator.
    while (start <= key.size()) {
        std::size_t end = key.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = key.size();
        if (end > start) {
            if (!out.empty()) out += '\\';
            out += folded_name(key.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

} // namespace rova
