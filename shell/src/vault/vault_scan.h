#pragma once

#include <filesystem>
#include <vector>

#include "host/result.h"
#include "vault/vault_entry.h"

namespace orvane::vault {

// Every regular file below the root, depth first in listing order. Links are followed as the file
// system follows them, under the link's own name; a link back into a folder being walked and a link
// that leads nowhere are passed over. ".part" files and names that are not UTF-8 are left out.
Result<std::vector<VaultEntry>> walk_vault_files(std::filesystem::path const& root);

}
