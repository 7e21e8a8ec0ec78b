#pragma once

#include <filesystem>
#include <string>

#include "host/result.h"

namespace orvane::vault {

// The file or folder a vault-relative path names below the root. Refused with
// "잘못된 vault 경로입니다: {}" unless every "/"-separated part is a plain name: not empty as a whole,
// no backslash or NUL, no leading "/", no drive prefix, no "." first and no ".." anywhere.
// Empty parts and inner "." parts are dropped, as a path parser drops them.
Result<std::filesystem::path> resolve_vault_rel(std::filesystem::path const& root, std::string const& rel);

}
