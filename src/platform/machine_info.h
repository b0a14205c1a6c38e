// What the `system` commands read about the machine: power, memory, names, language, error texts,
// libraries and the thread's priority. Every reader gives a documented "cannot tell" value on failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rova {

// The power state in the form scripts know: bytes of 255 and seconds of -1 mean "cannot tell".
struct PowerStatus {
    int ac_line = 255;      // 0 offline, 1 online
    int life_percent = 255; // 0..100
    std::int32_t life_seconds = -1;
    std::int32_t full_life_seconds = -1;
    int battery_flag = 255; // 1 high, 2 low, 4 critical, 8 charging, 128 no battery
};

inline constexpr std::string_view kPowerSupplyFolder = "/sys/class/power_supply";

// Reads the kernel's power supplies under the folder (one sub-folder per supply, as in sysfs).
PowerStatus read_power_status(const std::filesystem::path& folder);

// Physical memory: load percent, total and available KiB (each clamped to the integer range).
struct MemoryStatus {
    std::int32_t load_percent = 0;
    std::int32_t total_kib = 0;
    std::int32_t available_kib = 0;
};

// From the text of /proc/meminfo; zeros when the fields are missing.
MemoryStatus memory_status_from_meminfo(std::string_view text);
MemoryStatus read_memory_status();

// The user's language as a primary language number (0 when unknown), from the locale variables in
// order LC_ALL, LC_MESSAGES, LANG; the C and POSIX locales count as English.
int language_id_from_locale(std::string_view locale);
int user_language_id();

// The machine's name cut to `max_length` characters; nothing when the system does not say.
std::optional<std::string> computer_name(std::size_t max_length);
// The name of the user the engine runs as; nothing when the system does not say.
std::optional<std::string> user_name(std::size_t max_length);

// The error number the last failed call of this thread left (errno).
int last_system_error();

// The system's sentence for an error number.
std::string system_error_text(int code);

// Loads a shared library and keeps it loaded until the process ends; false with errno set when it
// cannot be loaded.
bool load_shared_library(const std::string& file);

enum class ThreadPriority { High, Normal, Low };
// Sets the calling thread's priority; a change the system refuses is left alone.
void set_thread_priority(ThreadPriority priority);

// The version numbers the engine reports as its operating system: NT family (platform 2), 6.1.
struct OsVersion {
    int major = 6;
    int minor = 1;
    int platform = 2;
};
OsVersion os_version();

} // namespace rova

namespace rova {

// The full path of the running engine program; empty when the system does not say.
std::string engine_executable_path();

} // namespace rova
