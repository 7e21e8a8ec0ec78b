#include "host/plugins/sql/databases.h"

#include "host/plugins/sql/migration_runner.h"

namespace orvane::sql {

namespace {

constexpr std::string_view SCHEME = "sqlite:";

}

Result<std::filesystem::path> database_file(std::filesystem::path const& folder, std::string_view url)
{
    if (url.substr(0, SCHEME.size()) != SCHEME)
        return make_error("database URL must begin with \"sqlite:\": " + std::string(url));
    auto name = url.substr(SCHEME.size());
    bool const plain = !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
    if (!plain)
        return make_error("database name must be a plain file name: " + std::string(url));
    return folder / name;
}

Databases::Databases(std::filesystem::path folder, MigrationLists migrations)
    : m_folder(std::move(folder))
    , m_migrations(std::move(migrations))
{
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
    auto connection = Connection::open(*file);
    if (!connection)
        return make_error("cannot open " + file->string() + ": " + connection.error().message);
    if (auto it = m_migrations.find(url); it != m_migrations.end()) {
        if (auto migrated = apply_migrations(*connection, it->second); !migrated)
            return migrated;
    }
    m_open.emplace(url, std::move(*connection));
    return {};
}

Result<QueryOutcome> Databases::run(std::string const& url, std::string_view query, Json const& values, KeepRows keep)
{
    std::lock_guard lock(m_mutex);
    auto it = m_open.find(url);
    if (it == m_open.end())
        return make_error("database " + url + " is not loaded");
    return run_query(it->second, query, values, keep);
}

bool Databases::close(std::string const& url)
{
    std::lock_guard lock(m_mutex);
    return m_open.erase(url) > 0;
}

}
