/*
 * Builds the services an Engine reaches: a settings store on the process's default database, the
 * process's folder environment, and a clock whose frequency and counter seed the time state.
 */
#include "state/system_services.h"

#include "platform/sqlite_settings_store.h"

namespace rova {

SystemServices::SystemServices()
    : settings(std::make_unique<SqliteSettingsStore>(default_settings_database_from_process())),
      folders(folder_environment_from_process()) {
    use_clock(std::make_unique<SystemClock>());
}

SystemServices::~SystemServices() = default;

void SystemServices::use_clock(std::unique_ptr<Clock> replacement) {
    clock = std::move(replacement);
    time.frequency = clock->frequency();
    // The reset point comes from the new clock, so a replacement starts counting afresh.
    time.last_reset = clock->counter();
}

} // namespace rova
