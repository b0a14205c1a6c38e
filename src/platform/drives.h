// Drive letters over the mounted file systems: `C` is the root, then every other real file system
// (one on a block device, or a network file system) in mount order, `D` to `Z`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rova::disk {

struct Drive {
    char letter = 'C';
    std::string mount_point;
    std::string type;   // the file system type, as the system names it (ext4, nfs4 ...)
    std::string source; // what is mounted (/dev/sda1, server:/share ...)
    unsigned major = 0; // the block device's numbers; 0:0 for none
    unsigned minor = 0;
};

// The drives the text of /proc/self/mountinfo describes (pure: tests give their own text).
std::vector<Drive> drives_from_mountinfo(std::string_view mountinfo);
// The drives of this process's mount table.
std::vector<Drive> current_drives();

enum class DriveKind { Removable, Fixed, Network, CdRom, RamDisk, Unknown };
// The kind of a drive: from its file system type and, for a block device, from sysfs.
DriveKind drive_kind(const Drive& drive);

struct DriveSpace {
    std::uint64_t free_bytes = 0;      // every free block
    std::uint64_t available_bytes = 0; // the free blocks this user may take
    std::uint64_t total_bytes = 0;
};
std::optional<DriveSpace> drive_space(const Drive& drive);

// The file system's label when the system names one (by-label links); empty otherwise.
std::string drive_label(const Drive& drive);

} // namespace rova::disk
