// Shell shortcuts as desktop entries (the freedesktop.org Desktop Entry format). Every value is
// escaped so that no text a script gives can start a new line, add a key or change the command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rova {

// How a shortcut starts its target.
enum class LaunchKind {
    Package, // a `.vop` package: this engine runs it
    Program, // an executable file: started with the arguments
    Opener,  // a folder or any other file: the desktop's opener shows it
};

struct ShortcutEntry {
    std::string name;    // shown name
    std::string comment; // empty: none
    std::string icon;    // absolute path; empty: none
    LaunchKind kind = LaunchKind::Opener;
    std::string target; // absolute path
    std::string engine; // the engine program, for packages
    std::vector<std::string> arguments;
};

// A value of type string: backslashes, line breaks and tabs escaped, a leading blank kept, other
// control characters as blanks. Text that is not UTF-8 is read as Windows-1252.
std::string entry_text_value(std::string_view text);

// One argument of the Exec key, quoted and escaped for both the key's quoting and the value escapes.
std::string exec_argument(std::string_view argument);

// The whole entry; nothing when a path or an argument is not UTF-8 or holds a control character
// (such a value cannot be written faithfully).
std::optional<std::string> desktop_entry_text(const ShortcutEntry& entry);

// The file a link name stands for: a `.lnk` name (any case) becomes `.desktop`, a name without
// `.desktop` gets it.
std::string desktop_entry_path(std::string_view link_path);

} // namespace rova
