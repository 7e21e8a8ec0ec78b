/*
 * Keeps the open databases by URL and lets callers run queries or their own work on them. load
 * turns a URL into a file, opens it, brings its schema up to date and stores the connection; the
 * other calls look that connection up and fail, or for close return false, when the URL is not
 * loaded. The public calls each hold m_mutex from start to end, so work on the databases runs one
 * call at a time, even across different URLs.
 */
#include "host/plugins/sql/databases.h"

#include <iostream>

#include "host/plugins/sql/damaged_database.h"
#include "host/plugins/sql/migration_runner.h"
#include "host/plugins/sql/savepoint.h"

namespace orvane::sql {

namespace {

constexpr std::string_view SCHEME = "sqlite:";

}

Result<std::filesystem::path> database_file(std::filesystem::path const& folder, std::string_view url)
{
    if (url.substr(0, SCHEME.size()) != SCHEME)
        return make_error("database URL must begin with \"sqlite:\": " + std::string(url));
    auto name = url.substr(SCHEME.size());
    // The explicit length of 3 makes the NUL part of the searched set; a plain literal would end
    // before it. "sqlite:a.db" passes, while "sqlite:../a.db" fails on its slash.
    bool const plain = !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
    if (!plain)
        return make_error("database name must be a plain file name: " + std::string(url));
    return folder / name;
}

Databases::Databases(std::filesystem::path folder, MigrationLists migrations, OnRebuilt on_rebuilt)
    : m_folder(std::move(folder))
    , m_migrations(std::move(migrations))
    , m_on_rebuilt(std::move(on_rebuilt))
{
}

Result<Connection> Databases::open_migrated(std::string const& url, std::filesystem::path const& file)
{
    auto connection = Connection::open(file);
    if (!connection)
        return make_error("cannot open " + file.string() + ": " + connection.error().message);
    // A URL without a migration list is opened as it is, without a migrations table.
    if (auto it = m_migrations.find(url); it != m_migrations.end()) {
        if (auto migrated = apply_migrations(*connection, it->second); !migrated)
            return migrated.error();
    }
    return connection;
}

Result<void> Databases::load(std::string const& url)
{
    std::lock_guard lock(m_mutex);
    if (m_open.contains(url))
        return {};
    auto file = database_file(m_folder, url);
    if (!file)
        return file.error();
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error)
        return make_error("cannot create the folder " + m_folder.string() + ": " + error.message());
    auto connection = open_migrated(url, *file);
    // A damaged file would keep the program from ever starting again; the vault holds the notes,
    // so a new database is rebuilt from it, and the old file is kept for whatever else it held.
    if (!connection && reads_as_damaged(*file)) {
        // The failed open_migrated gave back just an error, so its connection is already closed
        // and the file can be checked and renamed.
        auto aside = set_damaged_aside(*file);
        if (!aside)
            return aside.error();
        std::cerr << "[sql] 데이터베이스 파일이 손상되어 새로 만듭니다 (" << connection.error().message << "). 손상된 파일은 "
                  << aside->string() << " 에 보관했고, 노트는 vault에서 다시 읽습니다." << std::endl;
        // This replaces the first error, which the message above still needed. It is tried once:
        // if the new file fails too, that error goes to the caller.
        connection = open_migrated(url, *file);
        // The callback runs with m_mutex held, so it must not call back into this object or it
        // would block on the lock.
        if (connection && m_on_rebuilt)
            m_on_rebuilt(*aside);
    }
    if (!connection)
        return connection.error();
    // Stored after opening and migrating have both succeeded, so a failed load leaves no entry and
    // can be tried again.
    m_open.emplace(url, std::move(*connection));
    return {};
}

Result<QueryOutcome> Databases::run(std::string const& url, std::string_view query, Json const& values, KeepRows keep,
    std::optional<std::vector<size_t>> const& runs)
{
    std::lock_guard lock(m_mutex);
    auto it = m_open.find(url);
    if (it == m_open.end())
        return make_error("database " + url + " is not loaded");
    if (runs)
        return run_query_runs(it->second, query, *runs, values, keep);
    return run_query(it->second, query, values, keep);
}

Result<QueryOutcome> Databases::run(std::string const& url, std::string_view query, std::span<size_t const> runs, PageValues values, KeepRows keep)
{
    std::lock_guard lock(m_mutex);
    auto it = m_open.find(url);
    if (it == m_open.end())
        return make_error("database " + url + " is not loaded");
    return run_query_runs(it->second, query, runs, values, keep);
}

Result<void> Databases::in_savepoint(std::string const& url, std::function<Result<void>(Connection&)> const& work)
{
    std::lock_guard lock(m_mutex);
    auto it = m_open.find(url);
    if (it == m_open.end())
        return make_error("database " + url + " is not loaded");
    // The qualifier is needed because the member of the same name hides the free function. work
    // must use the connection it is given, since calling this object again would wait on the lock
    // already held.
    return sql::in_savepoint(it->second, "shell_record", [&] { return work(it->second); });
}

Result<void> Databases::with_connection(std::string const& url, std::function<Result<void>(Connection&)> const& work)
{
    std::lock_guard lock(m_mutex);
    auto it = m_open.find(url);
    if (it == m_open.end())
        return make_error("database " + url + " is not loaded");
    return work(it->second);
}

bool Databases::close(std::string const& url)
{
    std::lock_guard lock(m_mutex);
    // Erasing the entry destroys its Connection, which finalises the kept statements and closes
    // the handle.
    return m_open.erase(url) > 0;
}

}
