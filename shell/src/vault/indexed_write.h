#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/app.h"
#include "host/command.h"
#include "host/result.h"
#include "vault/vault_entry.h"

namespace orvane::vault {

// The row the page's vault index keeps for a file it writes.
struct IndexRecord {
    std::string uid;
    std::string entity_type;
    // An earlier file of the same record that this write replaces, such as a card's file before its
    // title changed.
    std::optional<std::string> replaces;
};

// The record of vault_write's `index` member: texts `uid` and `entity_type`, optionally `replaces`.
Result<IndexRecord> index_record_of(Json const& index);

// Fails with "vault index unavailable: ..." until the SQL plugin has opened the database.
Result<void> require_index_database(AppDatabase const& database);

// Writes the file as write_vault_file does and records it in vault_index, with the SHA-256 of the
// content, in one savepoint around the rename: the file and its row land together or neither does.
Result<VaultEntry> write_indexed_vault_file(std::filesystem::path const& root, std::string const& rel, std::string_view content,
    IndexRecord const& record, AppDatabase const& database);

// Removes the index row of the path.
Result<void> forget_indexed_file(AppDatabase const& database, std::string const& rel);

}
