/*
 * Keeps settings in a SQLite database with one table of keys and one of values, both keyed by the
 * root's text name and the normalized path. Each public operation first goes through ready(),
 * which opens and prepares the database on first use and remembers a failure. Changes run through
 * in_transaction, one immediate transaction each, and every written key also records all of its
 * parent keys. Statements are prepared per call through Statement, which finalizes them on every
 * return path.
 */
#include "platform/sqlite_settings_store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <thread>

#include "platform/settings_files.h"
#include "platform/user_folders.h"

namespace rova {

namespace {

// Opening attempts 20 ms apart while another engine sets up the same new database.
constexpr int kSetUpAttempts = 250;

constexpr int kBusyTimeoutMs = 10000;

// IF NOT EXISTS lets every engine run this on each open. The root column holds root_name's text,
// not the enumerator's number.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings_keys("
    " root TEXT NOT NULL, path TEXT NOT NULL,"
    " PRIMARY KEY(root, path)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS settings_values("
    " root TEXT NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,"
    " PRIMARY KEY(root, path, name)) WITHOUT ROWID;";

// A prepared statement that finalizes itself. Every key, name and value reaches SQLite as a bound
// parameter, never as part of the statement text.
class Statement {
  public:
    // When preparing fails the pointer stays null, so bind does nothing and step reports
    // SQLITE_ERROR; callers only need to check step's result.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return m_statement != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the text. Callers rely on this when they bind a temporary
    // such as normalized_key(key), which ends before step runs.
    Statement& bind(int index, std::string_view text) {
        if (m_statement != nullptr)
            sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return m_statement != nullptr ? sqlite3_step(m_statement) : SQLITE_ERROR; }
    // Valid only after step returned SQLITE_ROW. The byte count keeps embedded NUL bytes, and a
    // NULL column gives an empty string.
    std::string column_text(int column) {
        const auto* text = sqlite3_column_text(m_statement, column);
        int size = sqlite3_column_bytes(m_statement, column);
        return text != nullptr
                   ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                   : std::string();
    }

  private:
    sqlite3_stmt* m_statement = nullptr;
};

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

std::filesystem::path default_settings_database(std::string_view xdg_config_home, std::string_view home) {
    std::filesystem::path base;
    if (!xdg_config_home.empty() && xdg_config_home.front() == '/')
        base = std::filesystem::path(xdg_config_home);
    else if (!home.empty() && home.front() == '/')
        base = std::filesystem::path(home) / ".config";
    else
        return {}; // never a shared folder: without a home there is no store
    // For example, XDG_CONFIG_HOME "rel" with home "/home/u" gives
    // /home/u/.config/rovavudar/settings.sqlite, because a relative variable is passed over.
    return base / "rovavudar" / "settings.sqlite";
}

std::filesystem::path default_settings_database_from_process() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return default_settings_database(config != nullptr ? config : "", home_folder_from_process());
}

SqliteSettingsStore::SqliteSettingsStore(std::filesystem::path database) : m_database(std::move(database)) {}

SqliteSettingsStore::~SqliteSettingsStore() {
    sqlite3_close_v2(m_db);
}

Status SqliteSettingsStore::open() {
    if (m_db != nullptr) return ok();
    if (m_failed) return Error{"the settings database could not be opened before"};
    // Set before anything can fail, so every error return below leaves it set; only the success
    // path clears it, and a failed open is never tried again.
    m_failed = true;
    const std::filesystem::path database = ROVA_TRY(prepare_settings_files(m_database));
    sqlite3* db = nullptr;
    // NOFOLLOW refuses a database path that is a symbolic link, and FULLMUTEX serializes use of
    // the one connection across threads.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(database.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle carrying the message even on failure; a null handle
        // means memory ran out. Either way the handle is closed.
        std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        return Error{"cannot open " + m_database.string() + ": " + message};
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Switching a new database to the write-ahead log needs a lock that another engine opening it at the
    // same moment may hold, and SQLite answers "busy" at once there instead of calling the busy handler:
    // try again for a while.
    bool set_up = false;
    // At most 250 tries 20 ms apart, about five seconds in all. The chained && stops at the first
    // failing step, and the schema runs under BEGIN IMMEDIATE, so two engines never create the
    // tables at once.
    for (int attempt = 0; attempt < kSetUpAttempts && !set_up; ++attempt) {
        set_up = exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=FULL") &&
                 exec(db, "BEGIN IMMEDIATE") && exec(db, kSchema) && exec(db, "COMMIT");
        if (set_up) break;
        int code = sqlite3_errcode(db) & 0xFF;
        // A transaction left open by a failed schema or COMMIT step is rolled back, so the next
        // BEGIN IMMEDIATE can start.
        if (sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK");
        // Only busy and locked are retried; any other error ends the attempts at once.
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!set_up) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        return Error{"cannot prepare " + m_database.string() + ": " + message};
    }
    m_db = db;
    m_failed = false;
    return ok();
}

// Opens at most once: after a failure m_failed returns false here, so the message below is printed
// only for the first failed attempt.
bool SqliteSettingsStore::ready() {
    if (m_db != nullptr) return true;
    if (m_failed) return false;
    Status opened = open();
    // Said once: every `reg` command answers its default from here on, and the user should know why.
    if (opened.is_error())
        std::fprintf(stderr, "rovavudar: settings are not kept: %s\n", opened.error().message.c_str());
    return !opened.is_error();
}

template <typename Body>
bool SqliteSettingsStore::in_transaction(Body&& body) {
    // BEGIN IMMEDIATE takes the write lock before the body runs, so the body's reads and writes
    // form one change. A body returning false, or a failed COMMIT, rolls back, and the rollback's
    // own result is ignored.
    if (!ready() || !exec(m_db, "BEGIN IMMEDIATE")) return false;
    if (body() && exec(m_db, "COMMIT")) return true;
    exec(m_db, "ROLLBACK");
    return false;
}

bool SqliteSettingsStore::insert_key_chain(SettingsRoot root, const std::string& key) {
    // The key and every parent key, so that a written key can be found from the root down.
    std::size_t end = 0;
    // Trace "a\b\c": searches from 1, 2 and 4 find 1, 3 and npos, inserting "a", "a\b" and
    // "a\b\c". An empty key inserts nothing, and OR IGNORE keeps parents that are already there.
    while (end != std::string::npos && !key.empty()) {
        end = key.find('\\', end + 1);
        Statement insert(m_db, "INSERT OR IGNORE INTO settings_keys(root, path) VALUES(?1, ?2)");
        insert.bind(1, root_name(root)).bind(2, std::string_view(key).substr(0, end));
        if (insert.step() != SQLITE_DONE) return false;
    }
    return true;
}

bool SqliteSettingsStore::key_exists(SettingsRoot root, std::string_view key) {
    std::string path = normalized_key(key);
    // The empty path is the root itself, which exists whenever the store can open.
    if (path.empty()) return ready();
    if (!ready()) return false;
    Statement query(m_db, "SELECT 1 FROM settings_keys WHERE root = ?1 AND path = ?2");
    query.bind(1, root_name(root)).bind(2, path);
    return query.step() == SQLITE_ROW;
}

std::optional<std::string> SqliteSettingsStore::read(SettingsRoot root, std::string_view key,
                                                     std::string_view name) {
    if (!ready()) return std::nullopt;
    Statement query(m_db, "SELECT value FROM settings_values WHERE root = ?1 AND path = ?2 AND name = ?3");
    // Uses the same normalizing and folding as write, so "Foo\Bar" and "foo/bar" reach one row. No
    // row and a failed step both give nothing.
    query.bind(1, root_name(root)).bind(2, normalized_key(key)).bind(3, folded_name(name));
    if (query.step() != SQLITE_ROW) return std::nullopt;
    return query.column_text(0);
}

bool SqliteSettingsStore::write(SettingsRoot root, std::string_view key, std::string_view name,
                                std::string_view value) {
    std::string path = normalized_key(key);
    // The parent keys and the value go in one transaction, so a failure leaves neither. Writing an
    // existing name replaces its value.
    return in_transaction([&] {
        if (!insert_key_chain(root, path)) return false;
        Statement upsert(m_db, "INSERT INTO settings_values(root, path, name, value) VALUES(?1, ?2, ?3, ?4)"
                               " ON CONFLICT(root, path, name) DO UPDATE SET value = excluded.value");
        upsert.bind(1, root_name(root)).bind(2, path).bind(3, folded_name(name)).bind(4, value);
        return upsert.step() == SQLITE_DONE;
    });
}

bool SqliteSettingsStore::create_key(SettingsRoot root, std::string_view key) {
    std::string path = normalized_key(key);
    return in_transaction([&] { return insert_key_chain(root, path); });
}

bool SqliteSettingsStore::delete_key(SettingsRoot root, std::string_view key) {
    std::string path = normalized_key(key);
    if (path.empty()) return false;
    // The key itself and every path that starts with it and a separator (']' sorts right after '\').
    std::string below_first = path + '\\';
    std::string below_end = path + ']';
    bool deleted = false;
    bool done = in_transaction([&] {
        Statement keys(
            m_db, "DELETE FROM settings_keys WHERE root = ?1 AND (path = ?2 OR (path >= ?3 AND path < ?4))");
        keys.bind(1, root_name(root)).bind(2, path).bind(3, below_first).bind(4, below_end);
        if (keys.step() != SQLITE_DONE) return false;
        // Only removed key rows count as deleted. Values under a path with no key row are removed
        // too, but the call still gives false.
        deleted = sqlite3_changes(m_db) > 0;
        Statement values(
            m_db,
            "DELETE FROM settings_values WHERE root = ?1 AND (path = ?2 OR (path >= ?3 AND path < ?4))");
        values.bind(1, root_name(root)).bind(2, path).bind(3, below_first).bind(4, below_end);
        return values.step() == SQLITE_DONE;
    });
    return done && deleted;
}

bool SqliteSettingsStore::delete_value(SettingsRoot root, std::string_view key, std::string_view name) {
    std::string path = normalized_key(key);
    bool deleted = false;
    bool done = in_transaction([&] {
        Statement remove(m_db, "DELETE FROM settings_values WHERE root = ?1 AND path = ?2 AND name = ?3");
        remove.bind(1, root_name(root)).bind(2, path).bind(3, folded_name(name));
        if (remove.step() != SQLITE_DONE) return false;
        deleted = sqlite3_changes(m_db) > 0;
        return true;
    });
    return done && deleted;
}

} // namespace rova
