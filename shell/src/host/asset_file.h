#pragma once

#include <filesystem>

#include "host/asset_scope.h"
#include "host/result.h"
#include "host/unique_fd.h"

namespace orvane {

// Opens the file the scope resolves the request to, and checks that the file opened is that very
// one, so a link swapped in between the check and the open leads nowhere. resolved receives its path.
Result<UniqueFd> open_in_scope(AssetScope const& scope, std::filesystem::path const& requested, std::filesystem::path& resolved);

}
