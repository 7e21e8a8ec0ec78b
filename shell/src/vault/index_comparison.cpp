/*
 * Reads the rows of vault_index and works out how a scan of the vault differs from them.
 * read_vault_index loads path, time and size; index_places maps each path to a row's position;
 * compare_with_index uses that map to pair files with rows. Because the map holds positions, it
 * must be built from the same rows that are passed to the comparison.
 */
#include "vault/index_comparison.h"

#include <string_view>

#include "host/plugins/sql/databases.h"
#include "vault/indexed_write.h"

namespace orvane::vault {

Result<std::vector<IndexedFile>> read_vault_index(AppDatabase const& database)
{
    if (auto ready = require_index_database(database); !ready)
        return ready.error();
    std::vector<IndexedFile> rows;
    auto read = database.databases->with_connection(database.url, [&](sql::Connection& connection) -> Result<void> {
        std::string_view query = "SELECT rel_path, mtime_ms, size FROM vault_index";
        auto statement = connection.prepare_next(query);
        if (!statement)
            return statement.error();
        for (;;) {
            auto step = (*statement)->step();
            if (!step)
                return step.error();
            if (*step == sql::StepResult::Done)
                return {};
            auto const& row = **statement;
            auto rel = row.text_column(0);
            // A null path names no file, so the row is left out.
            if (!rel)
                continue;
            rows.push_back({ std::string(*rel), row.integer_column(1), row.integer_column(2) });
        }
    });
    if (!read)
        return read.error();
    return rows;
}

IndexPlaces index_places(std::vector<IndexedFile> const& indexed)
{
    IndexPlaces places;
    places.reserve(indexed.size());
    for (size_t at = 0; at < indexed.size(); ++at)
        places.emplace(indexed[at].rel, at);
    return places;
}

IndexChanges compare_with_index(std::vector<VaultEntry> const& scanned, std::vector<IndexedFile> const& indexed, IndexPlaces const& places)
{
    // A row counts as matched once a scanned file has found it; a path scanned twice finds none.
    std::vector<bool> matched(indexed.size(), false);
    // With rows a and b and scanned files a, altered, and c, which has no row: changed holds a and
    // c, indexed holds a, missing holds b.
    IndexChanges changes;
    for (auto const& entry : scanned) {
        auto found = places.find(entry.rel);
        if (found == places.end() || matched[found->second]) {
            changes.changed.push_back(entry.rel);
            continue;
        }
        matched[found->second] = true;
        auto const& row = indexed[found->second];
        // Either difference is enough; the contents are not read here.
        if (row.mtime_ms != entry.mtime_ms || row.size != static_cast<int64_t>(entry.size)) {
            changes.changed.push_back(entry.rel);
            changes.indexed.push_back(entry.rel);
        }
    }
    for (auto const& row : indexed) {
        // Finds an entry for each row, as places was built from these rows, so the result is used
        // unchecked.
        auto found = places.find(row.rel);
        if (!matched[found->second])
            changes.missing.push_back(row.rel);
    }
    return changes;
}

}
