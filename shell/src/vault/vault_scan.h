#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "vault/vault_entry.h"

namespace orvane::vault {

// Every regular file below the root, depth first in listing order. Links are followed as the file
// system follows them, under the link's own name; a link back into a folder being walked and a link
// that leads nowhere are passed over. ".part" files and names that are not UTF-8 are left out.
// A plain file whose rel `wants_meta` refuses is listed without its time and size (both 0), which
// spares a stat per file where nothing compares them.
using WantsMeta = std::function<bool(std::string_view rel)>;
Result<std::vector<VaultEntry>> walk_vault_files(std::filesystem::path const& root, WantsMeta const& wants_meta = {});

}
