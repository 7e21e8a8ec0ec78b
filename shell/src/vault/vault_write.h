#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/atomic_write.h"
#include "host/result.h"
#include "vault/vault_entry.h"
#include "vault/vault_place.h"

namespace orvane::vault {

// Writes the file that rel names below root through "<name>.part", fsync and rename, creating its
// folders, and answers its entry. A reader sees the old content or the new, never a part.
// options may add a step before the rename (see AtomicWriteOptions).
Result<VaultEntry> write_vault_file(std::filesystem::path const& root, std::string const& rel, std::string_view content,
    AtomicWriteOptions const& options = {});

// Creates the folders from the root to target's, as open_vault_place does, and opens the one that
// holds it: "잘못된 저장 경로입니다" without a parent, "폴더 생성 실패: {}".
Result<void> open_parent_folders(std::filesystem::path const& root, std::filesystem::path const& target, VaultPlace& place);

// The texts of a failed temporary-file write: creating, writing or renaming it.
Error describe_write_failure(AtomicWriteFailure const& failure);

}
