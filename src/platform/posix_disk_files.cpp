// Files and folders on POSIX calls. Names stay bytes from the script to the system call.
#include "platform/disk_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rova::disk {

namespace {

// Link chains longer than this are taken as loops.
constexpr int kLinkLimit = 40;
// The copy loop's piece when the kernel cannot copy between the two files itself.
constexpr std::size_t kCopyPiece = 1 << 18;
// Bytes the kernel copies per call.
constexpr std::size_t kKernelCopyPiece = 1 << 30;

// Only regular files and folders get their own kind; links (when not followed), devices, FIFOs and
// sockets all fall to Other.
EntryKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

// The mask 07777 keeps the permission bits together with the setuid, setgid and sticky bits; the
// time keeps whole seconds only.
PathFacts facts_of(const struct stat& st) {
    PathFacts facts;
    facts.kind = kind_of(st.st_mode);
    facts.size = static_cast<std::uint64_t>(st.st_size);
    facts.modified = st.st_mtim.tv_sec;
    facts.mode = st.st_mode & 07777;
    facts.device = st.st_dev;
    facts.inode = st.st_ino;
    return facts;
}

// Device and inode together name one file, so two paths through hard links or symbolic links
// match; two paths that cannot be looked at never match.
bool same_file(const PathFacts& a, const PathFacts& b) {
    return a.kind != EntryKind::Missing && b.kind != EntryKind::Missing && a.device == b.device &&
           a.inode == b.inode;
}

// lstat does not follow links, so a link whose target is gone still counts as present.
bool path_present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A write may put fewer bytes than asked (a pipe, a signal), so the loop moves on by what was
// written until nothing is left; an interrupted call is retried.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// The name is ".rova-" and 16 hex digits, two per random byte; the leading dot keeps the temporary
// file out of plain listings.
std::string random_name() {
    std::uint8_t random[8] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // Without the kernel's generator the address of a local and the clock still differ per call;
        // creation is exclusive, so a guessed name only makes the writer try again.
        const auto mixed =
            static_cast<std::uint64_t>(::time(nullptr)) ^ reinterpret_cast<std::uintptr_t>(&random);
        for (std::size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<std::uint8_t>(mixed >> (8 * i));
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = ".rova-";
    for (std::uint8_t byte : random) {
        name += kHex[byte >> 4];
        name += kHex[byte & 15];
    }
    return name;
}

} // namespace

// stat follows links, so the facts are the target's; an empty path or a failed stat gives default
// facts.
PathFacts path_facts(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
    return facts_of(st);
}

// access checks against the real user and group ids, not the effective ones.
bool file_readable(const std::string& path) {
    return path_facts(path).kind == EntryKind::File && ::access(path.c_str(), R_OK) == 0;
}

FileReader::~FileReader() {
    if (m_fd >= 0) ::close(m_fd);
}

// The descriptor is checked again with fstat after opening, because the name may point to another
// file by then.
bool FileReader::open(const std::string& path) {
    // Looked at before it is opened: opening a FIFO blocks and opening a device may act on it.
    if (path_facts(path).kind != EntryKind::File) return false;
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) { // swapped since it was looked at
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// Answers the byte count, 0 at the end of the file, or -1 on an error or when nothing is open.
std::int64_t FileReader::read(std::span<std::uint8_t> into) {
    if (m_fd < 0) return -1;
    for (;;) {
        const ssize_t got = ::read(m_fd, into.data(), into.size());
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

// Follows a chain of links to the name that is no longer a link. A relative link target is
// resolved against the folder holding the link: "dir/ln" pointing to "f" gives "dir/f". On a loop
// or a failed readlink the path as given comes back.
std::string final_path(const std::string& path) {
    std::string current = path;
    for (int step = 0; step < kLinkLimit; ++step) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // A size of 0 (some system links report none) takes 4096; the extra byte shows whether
        // readlink filled the whole buffer.
        std::string text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        if (length < 0 || static_cast<std::size_t>(length) >= text.size()) return path;
        text.resize(static_cast<std::size_t>(length));
        if (!text.empty() && text[0] == '/') {
            current = text;
        } else {
            const std::size_t slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + text;
        }
    }
    return path;
}

// The bytes go to a new temporary file beside the target, which commit renames over it in one
// step. The target is resolved through its links first, so a link stays and the file it points to
// is replaced. Ownership and permission bits of an existing file carry over unless a mode is
// given.
bool ReplacingWriter::open(const std::string& target, std::optional<std::uint32_t> mode) {
    // Clears whatever a previous open left, removing its temporary file.
    abandon();
    m_failed = false;
    const std::string place = final_path(target);
    const std::size_t slash = place.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : place.substr(0, slash + 1);
    m_target_name = slash == std::string::npos ? place : place.substr(slash + 1);
    if (m_target_name.empty() || m_target_name == "." || m_target_name == "..") return false;

    m_folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder_fd < 0) return false;
    struct stat existing {};
    const bool exists = ::fstatat(m_folder_fd, m_target_name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(existing.st_mode)) { // a folder, a device, a FIFO or a link loop
        abandon();
        return false;
    }
    // Up to 16 random names are tried; only a name already taken leads to another try, any other
    // error ends the loop.
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_temporary_name = random_name();
        // O_EXCL also refuses a link standing at the name: nothing is written through it.
        m_fd = ::openat(m_folder_fd, m_temporary_name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0) {
        m_temporary_name.clear();
        abandon();
        return false;
    }
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)::fchown(m_fd, existing.st_uid, existing.st_gid); // kept where the system lets us
    // A new file without a mode keeps what 0666 under the umask gives; otherwise the given or
    // existing bits are set explicitly, because the umask would have cut them.
    if (mode || exists) {
        const mode_t bits = mode ? static_cast<mode_t>(*mode & 0777) : (existing.st_mode & 0777);
        if (::fchmod(m_fd, bits) != 0) {
            abandon();
            return false;
        }
    }
    return true;
}

bool ReplacingWriter::write(std::span<const std::uint8_t> bytes) {
    if (m_fd < 0 || m_failed) return false;
    if (!write_all(m_fd, bytes.data(), bytes.size())) m_failed = true;
    return !m_failed;
}

// The kernel copies first, up to 1 GiB per call, until it reports 0 at the end of the source.
// Errors meaning it cannot copy between these two files switch to reading and writing in 256 KiB
// pieces for the rest.
bool ReplacingWriter::write_from(FileReader& reader) {
    if (m_fd < 0 || m_failed || reader.m_fd < 0) return false;
    bool kernel = true;
    for (;;) {
        if (kernel) {
            const ssize_t moved = ::copy_file_range(reader.m_fd, nullptr, m_fd, nullptr, kKernelCopyPiece, 0);
            if (moved > 0) continue;
            if (moved == 0) return true;
            if (errno == EINTR) continue;
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                errno == EBADF) {
                kernel = false; // this pair of files needs the copy loop
                continue;
            }
            m_failed = true;
            return false;
        }
        std::vector<std::uint8_t> piece(kCopyPiece);
        for (;;) {
            const std::int64_t got = reader.read(piece);
            if (got == 0) return true;
            if (got < 0 || !write_all(m_fd, piece.data(), static_cast<std::size_t>(got))) {
                m_failed = true;
                return false;
            }
        }
    }
}

// UTIME_OMIT leaves the access time as it is; only the modification time is set.
bool ReplacingWriter::set_modified(std::int64_t seconds) {
    if (m_fd < 0) return false;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    return ::futimens(m_fd, times) == 0;
}

// Existing::Keep refuses to replace a file already at the target name; otherwise the rename
// replaces it.
bool ReplacingWriter::commit(Existing existing) {
    if (m_fd < 0 || m_failed) {
        abandon();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) { // a late write error (a full network file system) shows here
        abandon();
        return false;
    }
    // Both names are relative to the folder descriptor taken at open, so the rename happens in
    // that folder even if its path changed meanwhile.
    int renamed = -1;
    if (existing == Existing::Keep) {
        renamed = ::renameat2(m_folder_fd, m_temporary_name.c_str(), m_folder_fd, m_target_name.c_str(),
                              RENAME_NOREPLACE);
        if (renamed != 0 && errno == EINVAL) { // a file system without the flag: look, then rename
            struct stat st {};
            if (::fstatat(m_folder_fd, m_target_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                renamed =
                    ::renameat(m_folder_fd, m_temporary_name.c_str(), m_folder_fd, m_target_name.c_str());
        }
    } else {
        renamed = ::renameat(m_folder_fd, m_temporary_name.c_str(), m_folder_fd, m_target_name.c_str());
    }
    if (renamed != 0) {
        abandon();
        return false;
    }
    // The temporary name is cleared first so abandon only closes the folder and leaves the renamed
    // file alone.
    m_temporary_name.clear();
    abandon();
    return true;
}

// Safe to call more than once: each descriptor is reset to -1 once closed, and the temporary file
// is unlinked only while its name is set.
void ReplacingWriter::abandon() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_folder_fd >= 0) {
        if (!m_temporary_name.empty()) ::unlinkat(m_folder_fd, m_temporary_name.c_str(), 0);
        ::close(m_folder_fd);
        m_folder_fd = -1;
    }
    m_temporary_name.clear();
}

// Refused when the source is not a regular file, when both names are one file, or when Keep is
// asked and something stands at the target.
bool copy_file(const std::string& source, const std::string& target, Existing existing) {
    const PathFacts from = path_facts(source);
    if (from.kind != EntryKind::File) return false;
    if (same_file(from, path_facts(target))) return false; // copying a file onto itself would empty it
    if (existing == Existing::Keep && path_present(target)) return false;
    FileReader reader;
    if (!reader.open(source)) return false;
    ReplacingWriter writer;
    // The source's permission bits and owner write, as a copy that is no longer read-only.
    if (!writer.open(target, (from.mode & 0777) | S_IWUSR)) return false;
    if (!writer.write_from(reader)) return false;
    (void)writer.set_modified(from.modified);
    return writer.commit(existing);
}

// A rename is tried first; only a move across file systems (EXDEV), or Keep on a file system
// without RENAME_NOREPLACE (EINVAL), falls back to copying.
bool move_file(const std::string& source, const std::string& target, Existing existing) {
    const PathFacts from = path_facts(source);
    if (from.kind != EntryKind::File) return false;
    if (same_file(from, path_facts(target))) return false; // two names of one file: nothing to move
    const std::string place = final_path(target);
    if (existing == Existing::Keep && path_present(place)) return false;
    const int renamed = existing == Existing::Keep
                            ? ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, place.c_str(), RENAME_NOREPLACE)
                            : ::rename(source.c_str(), place.c_str());
    if (renamed == 0) return true;
    // The source is unlinked only after the copy was committed, so a failed copy leaves the source
    // in place.
    if (errno != EXDEV && !(errno == EINVAL && existing == Existing::Keep)) return false;

    // Another file system: copy with the same mode and date, then the source goes.
    FileReader reader;
    if (!reader.open(source)) return false;
    ReplacingWriter writer;
    if (!writer.open(place, from.mode & 0777) || !writer.write_from(reader)) return false;
    (void)writer.set_modified(from.modified);
    if (!writer.commit(existing)) return false;
    return ::unlink(source.c_str()) == 0;
}

bool delete_file(const std::string& path) {
    if (path_facts(path).kind != EntryKind::File) return false;
    return ::unlink(path.c_str()) == 0;
}

// Creates each prefix that ends before a slash or at the end: "a/b/c" makes "a", "a/b" and
// "a/b/c". Prefixes ending in a slash ("a//b") are skipped. Success is judged by a final look, so
// a folder that already stood counts and an existing file of that name fails.
bool make_folders(const std::string& path) {
    if (path.empty()) return false;
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string prefix = path.substr(0, at);
        if (prefix.empty() || prefix.back() == '/') continue;
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) break;
    }
    return path_facts(path).kind == EntryKind::Folder;
}

bool remove_folder(const std::string& path) {
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

// Entries whose type readdir does not give, and links, are looked at through fstatat, which
// follows links; a link whose target is gone stays Other. Names are sorted bytewise.
bool list_folder(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return false;
    const int dir_fd = ::dirfd(dir);
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry found{std::string(name), EntryKind::Other};
        if (entry->d_type == DT_DIR) {
            found.kind = EntryKind::Folder;
        } else if (entry->d_type == DT_REG) {
            found.kind = EntryKind::File;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dir_fd, entry->d_name, &st, 0) == 0) found.kind = kind_of(st.st_mode);
        }
        entries.push_back(std::move(found));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

// Only regular files the real user may write are touched; the access time is kept.
bool set_modified(const std::string& path, std::int64_t seconds) {
    if (path_facts(path).kind != EntryKind::File || ::access(path.c_str(), W_OK) != 0) return false;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::int64_t now_seconds() {
    return static_cast<std::int64_t>(::time(nullptr));
}

// Packs local time into 32 bits: the high half is (year-1980)<<9 | month<<5 | day, the low half
// hour<<11 | minute<<5 | second/2. Seven bits of year limit it to 1980..2107. 14:30:46 packs as
// (14<<11)|(30<<5)|23 = 29655; odd seconds drop to the even one below.
std::optional<std::uint32_t> packed_local_date(std::int64_t seconds) {
    const auto when = static_cast<time_t>(seconds);
    struct tm local {};
    if (::localtime_r(&when, &local) == nullptr) return std::nullopt;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107) return std::nullopt;
    const std::uint32_t date =
        static_cast<std::uint32_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second
    const std::uint32_t time =
        static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (second / 2));
    return (date << 16) | time;
}

// Unpacks the same layout and reads it as local time; tm_isdst -1 lets mktime decide whether
// daylight saving applies.
std::optional<std::int64_t> seconds_of_packed_date(std::uint32_t packed) {
    const int day = static_cast<int>((packed >> 16) & 31);
    const int month = static_cast<int>((packed >> 21) & 15);
    const int year = static_cast<int>(packed >> 25) + 1980;
    const int seconds = static_cast<int>(packed & 31) * 2;
    const int minute = static_cast<int>((packed >> 5) & 63);
    const int hour = static_cast<int>((packed >> 11) & 31);
    if (day < 1 || month < 1 || month > 12 || hour > 23 || minute > 59 || seconds > 59) return std::nullopt;
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = seconds;
    local.tm_isdst = -1;
    const time_t when = ::mktime(&local);
    if (when == static_cast<time_t>(-1)) return std::nullopt;
    // mktime normalises an impossible day into the next month, so a changed day of month shows the
    // date did not exist.
    if (local.tm_mday != day) return std::nullopt; // 31 February and the like
    return static_cast<std::int64_t>(when);
}

} // namespace rova::disk
