// Saves batches into the database through the SQL plugin's own code until it is killed, the way the
// page batches its writes: a settings save as one query of many statements, an import as an open
// transaction over many calls. Each batch is written to a journal first.

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "host/plugins/sql/databases.h"
#include "lib/migrations.h"
#include "reliability/database_batches.h"

using namespace orvane;

namespace {

void journal_line(int fd, std::string const& text)
{
    std::string whole = text + "\n";
    if (::write(fd, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size()))
        std::_Exit(4);
}

bool run(sql::Databases& databases, std::string const& query, Json const& values)
{
    auto done = databases.run(testing::BATCH_DATABASE_URL, query, values, sql::KeepRows::No);
    if (!done)
        std::cerr << query.substr(0, 60) << ": " << done.error().message << std::endl;
    return static_cast<bool>(done);
}

}

int main()
{
    char const* journal_file = std::getenv("ORVANE_CRASH_JOURNAL");
    char const* seed = std::getenv("ORVANE_CRASH_SEED");
    char const* folder = std::getenv("ORVANE_CRASH_DATABASE_DIR");
    if (!journal_file || !seed || !folder) {
        std::cerr << "usage: ORVANE_CRASH_JOURNAL=<file> ORVANE_CRASH_SEED=<n> ORVANE_CRASH_DATABASE_DIR=<folder>" << std::endl;
        return 2;
    }
    sql::Databases databases(folder, { { testing::BATCH_DATABASE_URL, app_migrations() } });
    if (auto loaded = databases.load(testing::BATCH_DATABASE_URL); !loaded) {
        std::cout << "inconsistent: " << loaded.error().message << std::endl;
        return 3;
    }
    int const fd = ::open(journal_file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::cout << "ready" << std::endl;

    std::mt19937_64 random(std::strtoull(seed, nullptr, 10));
    for (;;) {
        auto const batch = std::to_string(random());
        bool const settings = random() % 2 == 0;
        journal_line(fd, std::string(settings ? "S" : "I") + "\t" + batch);
        bool saved = true;
        if (settings) {
            // Every key of the settings page gets the batch's value in one call.
            std::string query;
            Json values = Json::array();
            for (int key = 0; key < testing::BATCH_ROWS; ++key) {
                query += "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, datetime('now')) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at;";
                values.push_back(testing::setting_key(key));
                values.push_back(batch);
            }
            saved = run(databases, query, values);
        } else {
            saved = run(databases, "BEGIN IMMEDIATE", Json::array());
            for (int row = 0; saved && row < testing::BATCH_ROWS; ++row)
                saved = run(databases, "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, datetime('now'))",
                    Json::array({ testing::import_key(batch, row), std::string(200, 'x') }));
            saved = saved && run(databases, "COMMIT", Json::array());
        }
        journal_line(fd, saved ? "ok" : "failed\twrite failed");
    }
}
