// Name patterns, the drive table from the mount table, and packed dates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "domains/disk/name_pattern.h"
#include "platform/disk_files.h"
#include "platform/drives.h"

namespace rova {
namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// name_matches follows the Windows wildcard rules on raw bytes. *.* also matches names with no dot
// or with a leading dot, ? needs exactly one byte, and several stars in a row act as one.
TEST(NamePattern, WindowsMeaningOnBytes) {
    const PatternCase cases[] = {
        {"*.*", "plain", true},
        {"*.*", ".hidden", true},
        {"*.*", "a.b.c", true},
        {"*.txt", "a.txt", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*", "", true},
        {"x*", "abc", false},
        {"*b*", "abc", true},
        {"a*.*", "abc", true},
        {"caf\xe9*", "caf\xe9.txt", true},
        {"caf\xc9*", "caf\xe9.txt", false}, // only ASCII letters fold
        {"**a", "bba", true},
        {"*a*a*a", "aaaaaaaaab", false},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(name_matches(c.pattern, c.name), c.matches) << c.pattern << " on " << c.name;
}

// Lines in the mountinfo layout, where the type follows the lone "-" field. The set includes proc
// and tmpfs rows, a bind of a subpath onto /etc/hosts, the USB mount listed twice with \040
// standing for a space, a garbage line, and a mount whose device numbers are not numbers.
constexpr const char* kMountTable = "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                                    "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                                    "28 27 0:25 / /run rw - tmpfs tmpfs rw\n"
                                    "30 27 8:17 / /media/usb\\040stick rw shared:5 - vfat /dev/sdb1 rw\n"
                                    "31 27 0:40 / /mnt/share rw - nfs4 server:/share rw\n"
                                    "32 27 254:0 /var/lib/x /etc/hosts rw - ext4 /dev/vda rw\n"
                                    "33 27 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
                                    "garbage line\n"
                                    "34 27 x:y / /mnt/odd rw - ext4 /dev/sdc rw\n";

// Letters are handed out from C in table order to the kept mounts only. The proc, tmpfs and
// /etc/hosts rows, the second USB line and the garbage line get none, while /mnt/odd still gets a
// letter despite its unparsable device field.
TEST(Drives, LettersFollowTheMountTable) {
    const std::vector<disk::Drive> drives = disk::drives_from_mountinfo(kMountTable);
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].mount_point, "/");
    EXPECT_EQ(drives[0].type, "ext4");
    EXPECT_EQ(drives[1].letter, 'D');
    EXPECT_EQ(drives[1].mount_point, "/media/usb stick"); // unescaped, listed once
    EXPECT_EQ(drives[1].major, 8u);
    EXPECT_EQ(drives[1].minor, 17u);
    EXPECT_EQ(drives[2].letter, 'E');
    EXPECT_EQ(drives[2].mount_point, "/mnt/share");
    EXPECT_EQ(disk::drive_kind(drives[2]), disk::DriveKind::Network);
    EXPECT_EQ(drives[3].letter, 'F');
    EXPECT_EQ(drives[3].mount_point, "/mnt/odd");
}

// Even with an empty mount table, root is listed and is a fixed drive.
TEST(Drives, RootAlwaysHasALetter) {
    const std::vector<disk::Drive> drives = disk::drives_from_mountinfo("");
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].mount_point, "/");
    EXPECT_EQ(disk::drive_kind(drives[0]), disk::DriveKind::Fixed);
}

// The time zone is set so the packed local hour differs from UTC; TZ is unset again at the end.
TEST(PackedDates, RoundTripToTheSecondPair) {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    const std::int64_t when = 1781521386; // 2026-06-15 13:03:06 in Paris, summer time
    const std::optional<std::uint32_t> packed = disk::packed_local_date(when);
    ASSERT_TRUE(packed);
    // The top bits hold years since 1980 and bits 11 to 15 hold the hour, as in the FAT packed
    // date and time layout.
    EXPECT_EQ(*packed >> 25, 2026u - 1980u);
    EXPECT_EQ((*packed >> 11) & 31, 13u); // local hour, not UTC (11)
    // The chosen time falls on an even second, so packing at two-second resolution loses nothing
    // and the round trip gives the exact value back.
    EXPECT_EQ(disk::seconds_of_packed_date(*packed), when);
    EXPECT_FALSE(disk::packed_local_date(0)); // 1970 cannot be packed
    EXPECT_FALSE(disk::seconds_of_packed_date(0));
    // Year 46 after 1980, month 2, day 31: a day that month does not have.
    EXPECT_FALSE(disk::seconds_of_packed_date((46u << 25) | (2u << 21) | (31u << 16))); // 31 February
    unsetenv("TZ");
    tzset();
}

} // namespace
} // namespace rova
