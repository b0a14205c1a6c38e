// The settings store in one SQLite database per user, shared by every running engine: write-ahead log,
// a busy time-out, and one immediate transaction per change, so two engines writing at once both succeed
// and a killed engine leaves every finished change in place.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"
#include "platform/settings_store.h"

struct sqlite3;

namespace rova {

// `$XDG_CONFIG_HOME/rovavudar/settings.sqlite`, or under `<home>/.config` when that variable is not an
// absolute path; empty when neither is absolute (the store then cannot open). Nothing is created. The
// process's form takes the home folder from home_folder_from_process().
std::filesystem::path default_settings_database(std::string_view xdg_config_home, std::string_view home);
std::filesystem::path default_settings_database_from_process();

class SqliteSettingsStore final : public SettingsStore {
  public:
    // The database is opened (and its folder and file created, closed to other users) on first use.
    // When it cannot be, one line on standard error says why, and every operation reports failure.
    explicit SqliteSettingsStore(std::filesystem::path database);
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    bool key_exists(SettingsRoot root, std::string_view key) override;
    std::optional<std::string> read(SettingsRoot root, std::string_view key, std::string_view name) override;
    bool write(SettingsRoot root, std::string_view key, std::string_view name,
               std::string_view value) override;
    bool create_key(SettingsRoot root, std::string_view key) override;
    bool delete_key(SettingsRoot root, std::string_view key) override;
    bool delete_value(SettingsRoot root, std::string_view key, std::string_view name) override;

    const std::filesystem::path& database() const { return m_database; }
    // Opens the database now; the error says why it cannot be used.
    Status open();

  private:
    bool ready();
    // Runs body inside one immediate transaction; commits when it returns true, else rolls back.
    template <typename Body>
    bool in_transaction(Body&& body);
    bool insert_key_chain(SettingsRoot root, const std::string& key);

    std::filesystem::path m_database;
    sqlite3* m_db = nullptr;
    bool m_failed = false; // opening failed once: every operation reports failure
};

} // namespace rova
