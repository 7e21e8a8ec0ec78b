#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "host/plugins/sql/connection.h"
#include "host/plugins/sql/migration.h"
#include "host/plugins/sql/query.h"

namespace orvane::sql {

// The file of a database URL: "sqlite:" and a plain file name inside folder. Anything that could
// name another place (a separator, "..", an empty name) is refused.
Result<std::filesystem::path> database_file(std::filesystem::path const& folder, std::string_view url);

// The open databases by URL, one connection each, so that a transaction the page opens with one
// call holds for its later calls.
class Databases {
public:
    Databases(std::filesystem::path folder, MigrationLists migrations);

    // Opens the database, creating the folder and file when missing, and applies its pending
    // migrations. A database already open stays as it is.
    Result<void> load(std::string const& url);
    Result<QueryOutcome> run(std::string const& url, std::string_view query, Json const& values, KeepRows keep);
    // Whether it was open.
    bool close(std::string const& url);

private:
    std::mutex m_mutex;
    std::filesystem::path m_folder;
    MigrationLists m_migrations;
    std::map<std::string, Connection> m_open;
};

}
