#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/app.h"
#include "host/result.h"
#include "vault/vault_entry.h"

namespace orvane::vault {

// A vault_index row as the comparison reads it. A time or size that is not an integer matches no file.
struct IndexedFile {
    std::string rel;
    std::optional<int64_t> mtime_ms;
    std::optional<int64_t> size;
};

// What the reconciliation has to look at after a scan.
struct IndexChanges {
    // Files without a row, or whose row has another time or size, in scan order.
    std::vector<std::string> changed;
    // Of those, the ones that have a row, in scan order: the others need no row looked up.
    std::vector<std::string> indexed;
    // Indexed paths that no scanned file has, in the index's order.
    std::vector<std::string> missing;
};

// Every vault_index row, in the table's own order.
Result<std::vector<IndexedFile>> read_vault_index(AppDatabase const& database);

// Each row's place in `indexed` by its path, the first row of a path; it views the rows' paths.
using IndexPlaces = std::unordered_map<std::string_view, size_t>;
IndexPlaces index_places(std::vector<IndexedFile> const& indexed);

// `places` is `index_places(indexed)`.
IndexChanges compare_with_index(std::vector<VaultEntry> const& scanned, std::vector<IndexedFile> const& indexed, IndexPlaces const& places);

}
