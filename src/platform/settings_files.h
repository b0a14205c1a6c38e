// The settings folder and database file, made ready before SQLite opens them.
#pragma once

#include <filesystem>

#include "base/result.h"

namespace rova {

// Makes the database's folder (and its parents) when missing and the database file when missing. The
// folder must be the user's own: a real folder or a link (of the user's) to one, as dotfile managers
// make; it is closed to other users (0700) if it was open. The file is created 0600 without following a
// link and must be a regular file of the user's; it is closed to others if it was open. The error says
// why the store cannot be used. The result is the database's path without links, for SQLite, which
// opens no path with a link in it.
Result<std::filesystem::path> prepare_settings_files(const std::filesystem::path& database);

} // namespace rova
