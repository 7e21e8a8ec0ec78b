#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
    // Told the damaged file's new name after a damaged database was set aside and made anew.
    using OnRebuilt = std::function<void(std::filesystem::path const& damaged)>;

    Databases(std::filesystem::path folder, MigrationLists migrations, OnRebuilt on_rebuilt = {});

    // Opens the database, creating the folder and file when missing, and applies its pending
    // migrations. A database already open stays as it is. A file SQLite reads as damaged is set
    // aside and a new, empty database takes its place.
    Result<void> load(std::string const& url);
    // Runs query (see run_query), or with runs its statements in that order (see run_query_runs).
    Result<QueryOutcome> run(std::string const& url, std::string_view query, Json const& values, KeepRows keep,
        std::optional<std::vector<size_t>> const& runs = std::nullopt);
    // Runs query's statements in the order runs names them, with values unpacked from a packed batch.
    Result<QueryOutcome> run(std::string const& url, std::string_view query, std::span<size_t const> runs, PageValues values, KeepRows keep);
    // Runs work on the open database's connection inside a savepoint of its own: what work changed
    // stays when it succeeds and is undone when it fails. A transaction the page opened stays open.
    Result<void> in_savepoint(std::string const& url, std::function<Result<void>(Connection&)> const& work);
    // Runs work on the open database's connection as it stands, for reads that need no savepoint.
    Result<void> with_connection(std::string const& url, std::function<Result<void>(Connection&)> const& work);
    // Whether it was open.
    bool close(std::string const& url);

private:
    Result<Connection> open_migrated(std::string const& url, std::filesystem::path const& file);

    std::mutex m_mutex;
    std::filesystem::path m_folder;
    MigrationLists m_migrations;
    OnRebuilt m_on_rebuilt;
    std::map<std::string, Connection> m_open;
};

}
