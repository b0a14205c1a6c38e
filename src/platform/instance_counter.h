// Running engines count each other by name: each registration is a locked file in the runtime folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace rova {

// Every engine registers under this name; extraction adds it + object id and it + family id.
inline constexpr std::string_view kInstanceBaseName = "dev_erevidedo";
// Longer names cannot be turned into a file name.
inline constexpr std::size_t kMaxInstanceNameLength = 100;

// One engine's entry under one name. It stays counted while the file lock is held, so an engine that
// dies in any way is never counted: the system drops its lock with the process.
class InstanceRegistration {
  public:
    InstanceRegistration() = default;
    InstanceRegistration(InstanceRegistration&& other) noexcept;
    InstanceRegistration& operator=(InstanceRegistration&& other) noexcept;
    InstanceRegistration(const InstanceRegistration&) = delete;
    InstanceRegistration& operator=(const InstanceRegistration&) = delete;
    ~InstanceRegistration() { leave(); }

    // Adds one engine under the name (the runtime folder must exist).
    static Result<InstanceRegistration> enter(const std::filesystem::path& runtime_folder,
                                              std::string_view name);

    // Takes the engine back out; does nothing when not registered.
    void leave();
    bool is_registered() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
    std::filesystem::path m_file;
};

// The number of live registrations under the name. Entries left by dead engines are removed on the way.
int count_instances(const std::filesystem::path& runtime_folder, std::string_view name);

} // namespace rova
