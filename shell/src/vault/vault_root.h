#pragma once

#include <filesystem>

#include "host/paths.h"
#include "host/result.h"

namespace orvane::vault {

// The folder named by "path" in vault.json of the data folder, else the data folder's "vault".
Result<std::filesystem::path> resolve_vault_root(AppPaths const& paths);

}
