// Files and folders as the `disk` commands need them. Paths are bytes handed to the system as they
// are; only regular files (and links to them) count as files: folders, FIFOs and devices are never
// opened as files. Every write replaces its target whole or leaves it untouched.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rova::disk {

enum class EntryKind { Missing, File, Folder, Other };

// What the system says about a path, links followed.
struct PathFacts {
    EntryKind kind = EntryKind::Missing;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch
    std::uint32_t mode = 0;    // permission bits
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
PathFacts path_facts(const std::string& path);

// True for a regular file this process may read.
bool file_readable(const std::string& path);

// Reads a regular file in pieces. open() refuses anything that is not a regular file before opening
// it, so a FIFO or a device is never opened.
class FileReader {
  public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool open(const std::string& path);
    // Bytes read into `into`: 0 at the end, -1 after a read error.
    std::int64_t read(std::span<std::uint8_t> into);
    std::uint64_t size() const { return m_size; }

  private:
    friend class ReplacingWriter; // copies in the kernel from this descriptor
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// How a replacing write treats an existing target.
enum class Existing { Replace, Keep };

// Writes a file's new content beside it and puts it in place only when all of it was written:
// a fresh file with a random name in the target's folder (created exclusively, never through a link),
// renamed over the target by commit(). A target that is a link keeps the link: the file it names is
// replaced. Without commit() the fresh file is removed and the target stays as it was.
class ReplacingWriter {
  public:
    ReplacingWriter() = default;
    ~ReplacingWriter() { abandon(); }
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;

    // False when the fresh file cannot be made (no folder, no right to write there, a target that is
    // a folder or another non-file). `mode` gives the permission bits; without it an existing target
    // keeps its own and a new file gets the usual ones for this process.
    bool open(const std::string& target, std::optional<std::uint32_t> mode = std::nullopt);
    bool write(std::span<const std::uint8_t> bytes);
    bool write(std::string_view bytes) {
        return write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }
    // Copies the rest of an open file into this one (in the kernel where it can).
    bool write_from(FileReader& reader);
    // Gives the new file this modification time before it is put in place.
    bool set_modified(std::int64_t seconds);
    // Puts the new file in place. With Existing::Keep an existing target wins and commit fails.
    bool commit(Existing existing = Existing::Replace);
    void abandon();

  private:
    int m_folder_fd = -1;
    int m_fd = -1;
    std::string m_temporary_name; // inside the folder
    std::string m_target_name;
    bool m_failed = false;
};

// The path a link chain ends at (the path itself when it is no link). Relative link texts are read
// from the link's own folder. Gives the path unchanged after too many links.
std::string final_path(const std::string& path);

// Copies a regular file: the copy gets the source's modification time and permission bits plus owner
// write (never bits the source lacked). The same file as source and target copies nothing.
bool copy_file(const std::string& source, const std::string& target, Existing existing);
// Moves a regular file (or a link to one): a rename when both are on one file system, else a copy that
// keeps the mode, then the source goes. True only when the source is gone and the target holds it.
bool move_file(const std::string& source, const std::string& target, Existing existing);
// Removes a regular file or a link to one.
bool delete_file(const std::string& path);

// Creates the folder and the missing folders above it; true when a folder is there afterwards.
bool make_folders(const std::string& path);
// Removes an empty folder.
bool remove_folder(const std::string& path);

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::Other; // links followed
};
// The entries of a folder, without `.` and `..`, sorted by their bytes; false when it cannot be read.
bool list_folder(const std::string& folder, std::vector<FolderEntry>& entries);

// Sets the modification time of a regular file this process may write.
bool set_modified(const std::string& path, std::int64_t seconds);
// The current time in seconds since the epoch.
std::int64_t now_seconds();

// Date and time packed the DOS way (date in the high 16 bits), in local time; nullopt for a time the
// form cannot hold (before 1980, after 2107).
std::optional<std::uint32_t> packed_local_date(std::int64_t seconds);
// The time a packed date stands for in local time; nullopt for fields out of range.
std::optional<std::int64_t> seconds_of_packed_date(std::uint32_t packed);

} // namespace rova::disk
