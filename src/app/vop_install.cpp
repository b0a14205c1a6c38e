// `vop install PACKAGE [--autostart]` and `vop uninstall NAME`: a package for this user, under
// $XDG_DATA_HOME/rovavudar/objects, with a launcher in $XDG_DATA_HOME/applications and, on request, an
// autostart entry in $XDG_CONFIG_HOME/autostart.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "app/vop_commands.h"
#include "app/vop_run.h"
#include "package/package.h"

namespace rova::vop {

namespace {

namespace fs = std::filesystem;

// Prefix of both the launcher file name and the autostart file name; for example, package clock
// gives rovavudar-clock.desktop. uninstall rebuilds the same name from this constant, so both
// commands always agree.
constexpr std::string_view kEntryPrefix = "rovavudar-";

// The three folders that install writes into and uninstall removes from; install_places builds
// them from the data and config bases.
struct InstallPlaces {
    fs::path objects;    // the installed packages
    fs::path launchers;  // desktop entries
    fs::path autostarts; // desktop entries started with the session
};

// An XDG base folder: the variable when it holds an absolute path, else the default under HOME.
std::optional<fs::path> base_folder(const char* variable, const char* fallback) {
    // A relative or empty value counts as unset and falls back to HOME. The result is nullopt when
    // HOME is not absolute either.
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return fs::path(value);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / fallback;
    return std::nullopt;
}

std::optional<InstallPlaces> install_places() {
    const auto data = base_folder("XDG_DATA_HOME", ".local/share");
    const auto config = base_folder("XDG_CONFIG_HOME", ".config");
    // Both bases must resolve even when --autostart is absent, so a setup with only XDG_DATA_HOME
    // set and no HOME still fails here.
    if (!data || !config) return std::nullopt;
    return InstallPlaces{*data / "rovavudar" / "objects", *data / "applications", *config / "autostart"};
}

// A name that makes one file in each place: no folders, no hidden files.
bool acceptable_name(const std::string& name) {
    // A leading dot would hide the file, and '/' would reach into another folder. Control
    // characters would break the desktop entry's one-line values, and more than 64 bytes is
    // refused outright.
    if (name.empty() || name[0] == '.' || name.size() > 64) return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// A text of a desktop entry's value: one line, with the entry format's backslash escapes.
std::string entry_value(std::string_view text) {
    // Every backslash is doubled and every control character, newline included, becomes a space,
    // so a value can never start a new key line of the entry.
    std::string value;
    for (unsigned char c : text) {
        if (c == '\\')
            value += "\\\\";
        else if (c < 0x20 || c == 0x7F)
            value += ' ';
        else
            value += static_cast<char>(c);
    }
    return value;
}

// One argument of the Exec key: quoted, with the characters the key reserves escaped, then escaped
// again as any value is.
std::string exec_argument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return entry_value(quoted);
}

std::string desktop_entry(const std::string& name, const package::DecodedHeader& header,
                          const fs::path& package, bool autostart) {
    // The short description names the launcher when the package has one; otherwise the file name
    // without .vop is used.
    const std::string& shown = header.fields.short_text.empty() ? name : header.fields.short_text;
    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    entry += "Name=" + entry_value(shown) + "\n";
    if (!header.fields.long_text.empty()) entry += "Comment=" + entry_value(header.fields.long_text) + "\n";
    // The launcher runs the engine on the installed copy rather than on the path the user gave, so
    // deleting the original package leaves the launcher working.
    entry +=
        "Exec=" + exec_argument(engine_program().string()) + " " + exec_argument(package.string()) + "\n";
    entry += "Terminal=false\nCategories=Utility;\n";
    // Written only when the package has an object identifier; the help text says the object's
    // windows carry it as their class.
    if (!header.fields.object_id.empty())
        entry += "StartupWMClass=" + entry_value(header.fields.object_id) + "\n";
    if (autostart) entry += "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

// A name beside the target that no other writer picks.
fs::path temporary_beside(const fs::path& path) {
    // Two random_device draws after ".part-" make a clash with another writer's temporary name
    // unlikely.
    std::random_device random;
    fs::path temporary = path;
    temporary += ".part-" + std::to_string(random()) + std::to_string(random());
    return temporary;
}

// Writes the file under a temporary name beside it, then renames it: a reader never sees half of it.
bool write_replacing(const fs::path& path, std::string_view content, std::string& problem) {
    std::error_code error;
    // A create_directories failure is ignored here; it shows up as the failed write or rename
    // below.
    fs::create_directories(path.parent_path(), error);
    const fs::path temporary = temporary_beside(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            problem = "cannot write '" + path.string() + "'";
            return false;
        }
    }
    // rename replaces an existing file in one step, so a reinstall never leaves a half-written
    // entry under the final name.
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        problem = "cannot write '" + path.string() + "': " + error.message();
        return false;
    }
    return true;
}

bool copy_replacing(const fs::path& from, const fs::path& to, std::string& problem) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    const fs::path temporary = temporary_beside(to);
    // Copy first, then rename into place; once the copy has failed, the rename is skipped and the
    // temporary is removed.
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(temporary, to, error);
    if (error) {
        fs::remove(temporary, error);
        problem = "cannot copy the package to '" + to.string() + "'";
        return false;
    }
    return true;
}

} // namespace

int install_command(std::span<const std::string_view> args) {
    std::optional<fs::path> source;
    bool autostart = false;
    // The command takes one package path, and --autostart may stand before or after it. A second
    // path or any other word starting with a dash is a usage error (exit 2).
    for (std::string_view arg : args) {
        if (arg == "--autostart") {
            autostart = true;
        } else if (arg.starts_with("-") || source) {
            return usage_error("install: unexpected argument '" + std::string(arg) +
                               "' (try 'vop help install')");
        } else {
            source = fs::path(std::string(arg));
        }
    }
    if (!source) return usage_error("usage: vop install PACKAGE.vop [--autostart]");
    // The package table is read before anything is written, so a file that does not parse as a
    // package installs nothing; its header also supplies the launcher's texts.
    Result<package::PackageTable> table = package::read_package_table(*source);
    if (table.is_error()) return fail("install: " + source->string() + ": " + table.error().message);
    // stem drops only the last extension: games/clock.vop installs as clock.vop with the launcher
    // rovavudar-clock.desktop.
    const std::string name = source->stem().string();
    if (!acceptable_name(name)) return fail("install: '" + name + "' cannot name an installed object");
    const auto places = install_places();
    if (!places) return fail("install: neither XDG_DATA_HOME nor HOME names a folder");

    std::string problem;
    const fs::path installed = places->objects / (name + ".vop");
    const std::string entry_name = std::string(kEntryPrefix) + name + ".desktop";
    // The package is written first, then the launcher, then the autostart entry; a later failure
    // leaves the earlier files in place.
    if (!copy_replacing(*source, installed, problem)) return fail("install: " + problem);
    const package::DecodedHeader& header = table.value().header;
    if (!write_replacing(places->launchers / entry_name, desktop_entry(name, header, installed, false),
                         problem))
        return fail("install: " + problem);
    // Without --autostart, an autostart entry left by an earlier install is kept, not removed.
    if (autostart && !write_replacing(places->autostarts / entry_name,
                                      desktop_entry(name, header, installed, true), problem))
        return fail("install: " + problem);
    std::printf("installed %s\n", installed.c_str());
    return 0;
}

int uninstall_command(std::span<const std::string_view> args) {
    if (args.size() != 1 || args[0].starts_with("-")) return usage_error("usage: vop uninstall NAME");
    // Accepts a bare name, NAME.vop or a path: only the file name counts, and one trailing .vop is
    // dropped (/tmp/clock.vop gives clock). The name ".vop" keeps its suffix and then fails on the
    // leading dot.
    std::string name = fs::path(std::string(args[0])).filename().string();
    if (name.size() > 4 && name.ends_with(".vop")) name.resize(name.size() - 4);
    if (!acceptable_name(name)) return fail("uninstall: '" + name + "' cannot name an installed object");
    const auto places = install_places();
    if (!places) return fail("uninstall: neither XDG_DATA_HOME nor HOME names a folder");
    const std::string entry_name = std::string(kEntryPrefix) + name + ".desktop";
    // Each of the three files is removed on its own, and success needs only one of them, so a
    // partial install can still be uninstalled.
    bool removed = false;
    for (const fs::path& path : {places->objects / (name + ".vop"), places->launchers / entry_name,
                                 places->autostarts / entry_name}) {
        std::error_code error;
        // The remove call stands first so it runs for every path; with removed first, the || would
        // skip the later files once one removal had succeeded.
        removed = fs::remove(path, error) || removed;
    }
    if (!removed) return fail("uninstall: '" + name + "' is not installed");
    return 0;
}

} // namespace rova::vop
