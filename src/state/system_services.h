// The system services the `time`, `reg` and `path` commands reach: the clock, the settings store and the
// user's folders. The Engine holds one; tests replace the clock and point the store and folders at a
// temporary folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"

namespace rova {

struct TimeState {
    std::int64_t frequency = 1;  // counter ticks per second, read once
    std::int64_t last_reset = 0; // counter value at start or at the last `time.tick.reset`
    std::uint32_t chrono_start = 0;
};

struct SystemServices {
    // The system clock, the user's settings database (opened on first use) and the process's folders.
    SystemServices();
    ~SystemServices();

    // Puts a clock in place and reads its frequency and a first reset value from it.
    void use_clock(std::unique_ptr<Clock> replacement);

    std::unique_ptr<Clock> clock;
    std::unique_ptr<SettingsStore> settings;
    FolderEnvironment folders;
    TimeState time;
};

} // namespace rova
