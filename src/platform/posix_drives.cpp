// Drive letters from the mount table, kinds from sysfs, sizes from statvfs.
#include "platform/drives.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace rova::disk {

namespace {

// Filesystem types treated as network drives. drives_from_mountinfo admits mounts of these types
// even when their source is not under /dev/, and drive_kind checks this list before any other.
constexpr std::array<std::string_view, 10> kNetworkTypes = {"nfs",   "nfs4", "cifs",       "smb3", "smbfs",
                                                            "ncpfs", "afs",  "fuse.sshfs", "9p",   "ceph"};
// Types that drive_kind reports as CdRom.
constexpr std::array<std::string_view, 2> kDiscTypes = {"iso9660", "udf"};
constexpr std::array<std::string_view, 2> kMemoryTypes = {"tmpfs", "ramfs"};
// Letters run from C up to this one, so drives_from_mountinfo letters at most 'Z' - 'C' + 1 = 24
// drives.
constexpr char kLastLetter = 'Z';

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& words, std::string_view word) {
    for (std::string_view known : words) {
        if (known == word) return true;
    }
    return false;
}

// Mount table fields escape blanks and backslashes as three octal digits.
std::string unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash followed by exactly three octal digits becomes one byte. For example, "\040"
        // gives (0<<6)|(4<<3)|0 = 32, a space. Any other backslash is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos) {
                text += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) |
                                          (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// Splits at single spaces; a run of spaces yields no empty fields, so "a  b" gives "a" and "b".
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > at) fields.push_back(line.substr(at, stop - at));
        at = stop + 1;
    }
    return fields;
}

// stat follows symlinks, so a link to a folder counts as a folder; any stat failure gives false.
bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, and
// drive_kind relies on that to fall back to the parent's flag.
std::string read_small_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The last mount of / comes first. Each whole, real mount then follows in table order, with one
// entry per mount point, lettered from D by position.
std::vector<Drive> drives_from_mountinfo(std::string_view mountinfo) {
    std::vector<Drive> drives;
    std::vector<Drive> others;
    std::size_t at = 0;
    while (at < mountinfo.size()) {
        std::size_t end = mountinfo.find('\n', at);
        if (end == std::string_view::npos) end = mountinfo.size();
        const std::vector<std::string_view> fields = fields_of(mountinfo.substr(at, end - at));
        at = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        // Lines with fewer than six fields, or without both type and source after the "-", are
        // skipped.
        if (fields.size() < 6 || dash + 2 >= fields.size()) continue;
        Drive drive;
        drive.mount_point = unescaped(fields[4]);
        drive.type = unescaped(fields[dash + 1]);
        drive.source = unescaped(fields[dash + 2]);
        // A value like "8:1" gives major 8 and minor 1. Without a colon both keep their defaults,
        // and from_chars leaves a value untouched when no digits parse.
        const std::string_view numbers = fields[2];
        const std::size_t colon = numbers.find(':');
        if (colon != std::string_view::npos) {
            std::from_chars(numbers.data(), numbers.data() + colon, drive.major);
            std::from_chars(numbers.data() + colon + 1, numbers.data() + numbers.size(), drive.minor);
        }
        if (drive.mount_point == "/") {
            drives.clear(); // the root mounted last is the one in use
            drives.push_back(std::move(drive));
            continue;
        }
        const bool whole = fields[3] == "/"; // not a bind mount of a part of something mounted
        // A mount counts only when its source is a /dev/ node or its type is in kNetworkTypes.
        const bool real = drive.source.starts_with("/dev/") || one_of(kNetworkTypes, drive.type);
        if (whole && real) others.push_back(std::move(drive));
    }
    // When no line mounted /, a default entry lettered C takes the first place, so the letter
    // arithmetic below always starts from one entry.
    if (drives.empty()) drives.push_back(Drive{'C', "/", "", "", 0, 0});
    for (Drive& drive : others) {
        bool listed = false;
        // A mount point already listed keeps that earlier entry; any later mount at the same point
        // is skipped.
        for (const Drive& known : drives)
            listed = listed || known.mount_point == drive.mount_point;
        if (listed) continue;
        // Stops once every letter from C to kLastLetter is used, which is at 24 entries.
        if (drives.size() >= static_cast<std::size_t>(kLastLetter - 'C' + 1)) break;
        // The letter follows from the position: index 1 gets D and index 2 gets E.
        drive.letter = static_cast<char>('C' + drives.size());
        drives.push_back(std::move(drive));
    }
    return drives;
}

// Reads this process's own mount table. It keeps / without a check, and keeps every other entry
// only while its mount point still stats as a folder.
std::vector<Drive> current_drives() {
    std::vector<Drive> drives = drives_from_mountinfo(read_small_file("/proc/self/mountinfo"));
    // A mount point hidden by a later mount, or no longer a folder, is no drive; letters close up.
    std::vector<Drive> present;
    for (Drive& drive : drives) {
        if (drive.mount_point != "/" && !is_folder(drive.mount_point)) continue;
        // For example, with C at /, D at a vanished /mnt/a and E at /mnt/b, the entry for /mnt/b
        // becomes D.
        drive.letter = static_cast<char>('C' + present.size());
        present.push_back(std::move(drive));
    }
    return present;
}

// The order matters: the type lists decide first, so an nfs mount is Network even when it has a
// major number. Only after that are block devices judged through sysfs.
DriveKind drive_kind(const Drive& drive) {
    if (one_of(kNetworkTypes, drive.type)) return DriveKind::Network;
    if (one_of(kDiscTypes, drive.type)) return DriveKind::CdRom;
    if (one_of(kMemoryTypes, drive.type)) return DriveKind::RamDisk;
    if (drive.major != 0 && drive.source.starts_with("/dev/")) {
        // A partition's "removable" flag is on the whole disk, its parent in sysfs.
        const std::string device =
            "/sys/dev/block/" + std::to_string(drive.major) + ":" + std::to_string(drive.minor);
        std::string removable = read_small_file(device + "/removable");
        if (removable.empty()) removable = read_small_file(device + "/../removable");
        // Anything other than a leading "1" counts as Fixed, including a flag that could not be
        // read.
        if (removable.starts_with("1")) return DriveKind::Removable;
        return DriveKind::Fixed;
    }
    // The root of a container (an overlay and the like) stands on the machine's disk.
    if (drive.mount_point == "/") return DriveKind::Fixed;
    return DriveKind::Unknown;
}

// Returns nothing when statvfs fails on the mount point.
std::optional<DriveSpace> drive_space(const Drive& drive) {
    struct statvfs facts {};
    if (::statvfs(drive.mount_point.c_str(), &facts) != 0) return std::nullopt;
    // Counts are in f_frsize units, with f_bsize used only when f_frsize is zero. Products are
    // taken in 64 bits, so 1,000,000 blocks of 4096 bytes give 4,096,000,000 bytes.
    const std::uint64_t block = facts.f_frsize != 0 ? facts.f_frsize : facts.f_bsize;
    // The three byte counts come from free blocks, blocks available to unprivileged users and
    // total blocks, in that order.
    return DriveSpace{static_cast<std::uint64_t>(facts.f_bfree) * block,
                      static_cast<std::uint64_t>(facts.f_bavail) * block,
                      static_cast<std::uint64_t>(facts.f_blocks) * block};
}

// Resolves the source, then every link in /dev/disk/by-label, and takes the name of the link whose
// target matches. The result is empty when the source is not under /dev/, cannot be resolved, or
// matches no link.
std::string drive_label(const Drive& drive) {
    if (!drive.source.starts_with("/dev/")) return {};
    char device[4096];
    if (::realpath(drive.source.c_str(), device) == nullptr) return {};
    const std::string folder = "/dev/disk/by-label";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    std::string label;
    while (const struct dirent* entry = ::readdir(dir)) {
        char named[4096];
        const std::string link = folder + "/" + entry->d_name;
        // Skips ".", ".." and other names starting with a dot, as well as links that do not
        // resolve.
        if (entry->d_name[0] == '.' || ::realpath(link.c_str(), named) == nullptr) continue;
        if (std::string_view(named) != device) continue;
        // udev writes unusual bytes of a label as \xNN.
        const std::string_view name = entry->d_name;
        for (std::size_t i = 0; i < name.size(); ++i) {
            unsigned byte = 0;
            // For example, "My\x20Disk" gives "My Disk". A backslash not followed by x and two hex
            // digits is copied as is.
            if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
                std::from_chars(name.data() + i + 2, name.data() + i + 4, byte, 16).ptr ==
                    name.data() + i + 4) {
                label += static_cast<char>(byte);
                i += 3;
            } else {
                label += name[i];
            }
        }
        // Only the first matching link is used.
        break;
    }
    ::closedir(dir);
    return label;
}

} // namespace rova::disk
