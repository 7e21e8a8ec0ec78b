#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/plugins/sql/connection.h"
#include "host/plugins/sql/migration_runner.h"
#include "host/plugins/sql/query.h"
#include "lib/migrations.h"
#include "support/temp_folder.h"

namespace orvane::sql::testing {

using orvane::testing::TempFolder;

inline Connection open_database(std::filesystem::path const& file)
{
    auto connection = Connection::open(file);
    if (!connection)
        ADD_FAILURE() << "cannot open " << file << ": " << connection.error().message;
    return std::move(*connection);
}

// A test with one new, empty database file.
class DatabaseTest : public ::testing::Test {
protected:
    TempFolder folder;
    Connection db = open_database(folder.path() / "lumora-note.db");
};

// The rows of a query; a failure fails the test and gives no rows.
inline Json rows(Connection& connection, std::string_view query, Json const& values = Json::array())
{
    auto outcome = run_query(connection, query, values, KeepRows::Yes);
    if (!outcome) {
        ADD_FAILURE() << query << ": " << outcome.error().message;
        return Json::array();
    }
    return outcome->rows;
}

inline void execute(Connection& connection, std::string const& script)
{
    auto done = connection.execute_script(script);
    ASSERT_TRUE(done) << script << ": " << done.error().message;
}

// The first count migrations of the application, as an older program had them.
inline std::vector<Migration> first_migrations(size_t count)
{
    auto all = app_migrations();
    all.resize(count);
    return all;
}

inline void migrate(Connection& connection, std::vector<Migration> const& migrations)
{
    auto applied = apply_migrations(connection, migrations);
    ASSERT_TRUE(applied) << applied.error().message;
}

// Every schema object with its SQL, line ends as LF, in a stable order: what ".schema" shows.
inline std::string schema_dump(Connection& connection)
{
    std::string dump;
    for (auto const& row : rows(connection, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type, name")) {
        std::string sql = row["sql"];
        std::erase(sql, '\r');
        dump += "-- " + row["type"].get<std::string>() + " " + row["name"].get<std::string>() + "\n" + sql + ";\n\n";
    }
    return dump;
}

}
