/*
 * Keeps a file in the vault and its vault_index row in step. A caller turns the command's `index`
 * JSON into an IndexRecord with index_record_of, then hands it to write_indexed_vault_file, which
 * upserts the row from inside the file write, just before the rename. Both functions that touch
 * the table first go through require_index_database, because they use the database pointer without
 * a check of their own.
 */
#include "vault/indexed_write.h"

#include "host/plugins/sql/databases.h"
#include "host/plugins/sql/query.h"
#include "host/sha256_hex.h"
#include "vault/vault_write.h"

namespace orvane::vault {

namespace {

// The placeholders are filled by position, so the values array in write_indexed_vault_file must
// keep this column order. OR REPLACE drops a row that conflicts on a unique key before inserting
// the new one.
constexpr char const* INDEX_UPSERT =
    "INSERT OR REPLACE INTO vault_index (rel_path, uid, entity_type, mtime_ms, size, last_hash) VALUES (?, ?, ?, ?, ?, ?)";

Error invalid_index(char const* problem) { return make_error(std::string("invalid args `index` for command `vault_write`: ") + problem); }

}

Result<void> require_index_database(AppDatabase const& database)
{
    if (!database.databases)
        return make_error("vault index unavailable: the database is not open");
    return {};
}

Result<IndexRecord> index_record_of(Json const& index)
{
    // A missing member, one that is not a string and an empty string all give nullopt, so the
    // caller needs a single test. The type is checked first because get_ref throws on a mismatch.
    auto text = [&](char const* key) -> std::optional<std::string> {
        auto it = index.find(key);
        if (it == index.end() || !it->is_string() || it->get_ref<std::string const&>().empty())
            return std::nullopt;
        return it->get<std::string>();
    };
    IndexRecord record;
    auto uid = text("uid");
    auto entity_type = text("entity_type");
    if (!uid || !entity_type)
        return invalid_index("expected the texts uid and entity_type");
    record.uid = std::move(*uid);
    record.entity_type = std::move(*entity_type);
    // A null `replaces` counts as absent; another type that is not a string is refused.
    if (auto it = index.find("replaces"); it != index.end() && !it->is_null()) {
        if (!it->is_string())
            return invalid_index("expected replaces to be a path");
        record.replaces = it->get<std::string>();
    }
    return record;
}

Result<VaultEntry> write_indexed_vault_file(std::filesystem::path const& root, std::string const& rel, std::string_view content,
    IndexRecord const& record, AppDatabase const& database)
{
    if (auto ready = require_index_database(database); !ready)
        return ready.error();
    std::optional<VaultEntry> written;
    auto recorded = database.databases->in_savepoint(database.url, [&](sql::Connection& connection) -> Result<void> {
        AtomicWriteOptions options;
        // The row goes in before the rename; a failed rename undoes it with the savepoint. Should the
        // release itself fail after the rename, the file stands unindexed and the next
        // reconciliation reads it in again.
        options.before_rename = [&](struct stat const& status) -> std::optional<std::string> {
            // A rename keeps the file's modification time and size, so values taken before it
            // still match the file under its final name.
            auto entry = entry_of(rel, status);
            Json values = Json::array({ rel, record.uid, record.entity_type, entry.mtime_ms, entry.size, sha256_hex(content) });
            auto upserted = sql::run_query(connection, INDEX_UPSERT, values, sql::KeepRows::No);
            if (!upserted)
                return upserted.error().message;
            return std::nullopt;
        };
        auto file = write_vault_file(root, rel, content, options);
        if (!file)
            return file.error();
        written = std::move(*file);
        return {};
    });
    if (!recorded)
        return recorded.error();
    // The callback fills `written` before its only successful return, so it holds an entry here.
    return std::move(*written);
}

Result<void> forget_indexed_file(AppDatabase const& database, std::string const& rel)
{
    if (auto ready = require_index_database(database); !ready)
        return ready.error();
    // Deleting a path without a row succeeds too, as the statement then just affects no rows.
    auto removed = database.databases->run(database.url, "DELETE FROM vault_index WHERE rel_path = ?", Json::array({ rel }), sql::KeepRows::No);
    if (!removed)
        return removed.error();
    return {};
}

}
