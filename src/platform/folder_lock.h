// A folder that belongs to a running process: a lock file inside it, locked for the owner's life. The
// system drops the lock with the process however it ends, so a later process can tell the folders of
// processes that are gone and remove them.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace rova::platform {

// The lock file's name inside the folder.
inline constexpr std::string_view kFolderLockName = ".rovavudar.lock";

class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Lets the lock go; the lock file stays, so the folder counts as abandoned from then on.
    ~FolderLock();

    // Locks the folder for this process. The lock file appears already locked (it is locked under a
    // temporary name first), so no other process ever sees it unlocked while this one lives. Its
    // descriptor is closed on exec: children never hold it.
    static Result<FolderLock> take(const std::filesystem::path& folder);

    // The folder is to stay after this process: the lock file goes, so the folder never counts as
    // abandoned.
    void keep_folder();
    bool is_held() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
    std::filesystem::path m_file;
};

// True when the folder holds a lock file that no process holds. A folder without one (still being made,
// kept on purpose, or made before locks) is never abandoned.
bool is_abandoned_folder(const std::filesystem::path& folder);

// Removes the abandoned folders directly inside `parent` whose names start with the prefix. Only real
// folders of this user are looked at; links are never followed. The number removed.
int remove_abandoned_folders(const std::filesystem::path& parent, std::string_view name_prefix = {});

} // namespace rova::platform
