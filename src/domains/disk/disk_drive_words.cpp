// `disk.drive…`: the drive letters over the mounted file systems (the README has the table), their
// kinds, sizes, labels and file system names. Sizes are 64-bit: nothing wraps at 4 GiB.
#include "domains/disk/disk_parts.h"
#include "platform/drives.h"
#include "script/args.h"

namespace rova::disk_words {

namespace {

TextResult drive_list(Engine&);
TextResult drive_type(Engine&);
TextResult drive_ffreespace(Engine&);
TextResult drive_freespace(Engine&);
TextResult drive_totalspace(Engine&);
TextResult drive_label(Engine&);
TextResult drive_sysname(Engine&);

// `disk.drive.<word>`
constexpr DiskWord kDriveWords[] = {
    {"list", "", "", drive_list},
    {"type", "", "", drive_type},
    {"ffreespace", "", "", drive_ffreespace},
    {"freespace", "", "", drive_freespace},
    {"totalspace", "", "", drive_totalspace},
    {"label", "", "", drive_label},
    {"sysname", "", "", drive_sysname},
};

// Labels longer than this are cut to this many bytes, counted as bytes rather than characters.
constexpr std::size_t kLabelBytes = 127;
// Sizes are divided by this once for KiB and once more for MiB, truncating each time.
constexpr std::uint64_t kKibi = 1024;

// The drive argument 1 names by its first letter (`d`, `D:` and `D:\` alike).
std::optional<disk::Drive> named_drive(const Engine& engine) {
    const std::string_view text = engine.argument(1);
    // An empty argument names no drive, so every word below takes its not-found branch.
    if (text.empty()) return std::nullopt;
    char letter = text[0];
    // Only ASCII lower-case letters are raised, and nothing after the first character is ever
    // looked at.
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // The mounted drives are fetched afresh on every call, and a copy of the first drive with the
    // letter is returned.
    for (disk::Drive& drive : disk::current_drives()) {
        if (drive.letter == letter) return drive;
    }
    return std::nullopt;
}

std::string_view kind_name(disk::DriveKind kind) {
    switch (kind) {
    case disk::DriveKind::Removable:
        return "Removable";
    case disk::DriveKind::Fixed:
        return "Hard disk";
    case disk::DriveKind::Network:
        return "Network";
    case disk::DriveKind::CdRom:
        return "CD-Rom";
    case disk::DriveKind::RamDisk:
        return "RamDisk";
    case disk::DriveKind::Unknown:
        return "Unknown";
    }
    // Reached only for a value outside the listed enumerators.
    return "Unknown";
}

TextResult drive_list(Engine&) {
    std::string letters;
    for (const disk::Drive& drive : disk::current_drives()) {
        // Letters are joined by `^^`, with none before the first or after the last, so no drives
        // gives an empty text.
        if (!letters.empty()) letters += "^^";
        letters += drive.letter;
    }
    return letters;
}

TextResult drive_type(Engine& engine) {
    const std::optional<disk::Drive> drive = named_drive(engine);
    // A missing drive gives this text rather than an empty one.
    if (!drive) return std::string("Does not exist");
    return std::string(kind_name(disk::drive_kind(*drive)));
}

// KiB, or MiB when argument 2 begins with `1`.
enum class SpaceKind { Free, Available, Total };
TextResult space(Engine& engine, SpaceKind kind) {
    const std::optional<disk::Drive> drive = named_drive(engine);
    // A named drive whose space cannot be read is treated like one that does not exist.
    const std::optional<disk::DriveSpace> space = drive ? disk::drive_space(*drive) : std::nullopt;
    if (!space) return std::string("0");
    std::uint64_t bytes = kind == SpaceKind::Free        ? space->free_bytes
                          : kind == SpaceKind::Available ? space->available_bytes
                                                         : space->total_bytes;
    // Both divisions truncate: 5368709120 bytes is 5242880 KiB, or 5120 MiB with argument 2 set,
    // and anything under 1024 bytes gives 0.
    bytes /= kKibi;
    if (truth_arg(engine, 2)) bytes /= kKibi;
    return std::to_string(bytes);
}

TextResult drive_ffreespace(Engine& engine) {
    return space(engine, SpaceKind::Free);
}
TextResult drive_freespace(Engine& engine) {
    return space(engine, SpaceKind::Available);
}
TextResult drive_totalspace(Engine& engine) {
    return space(engine, SpaceKind::Total);
}

TextResult drive_label(Engine& engine) {
    const std::optional<disk::Drive> drive = named_drive(engine);
    // An unknown drive gives an empty label.
    if (!drive) return std::string();
    std::string label = disk::drive_label(*drive);
    if (label.size() > kLabelBytes) label.resize(kLabelBytes);
    return label;
}

TextResult drive_sysname(Engine& engine) {
    const std::optional<disk::Drive> drive = named_drive(engine);
    // The file system name comes straight from the drive record; an unknown drive gives an empty
    // text.
    return drive ? drive->type : std::string();
}

} // namespace

// Keyword fields 3 to 5 are matched against the table above through the shared dispatcher.
TextResult drive_group(Engine& engine) {
    return run_disk_word(engine, kDriveWords);
}

} // namespace rova::disk_words
