#pragma once

#include <filesystem>

#include "host/result.h"

namespace orvane::vault {

// Copies the source folder's tree into the destination, creating it. Files keep their mode and
// modification time, links are copied as links, ".part" files are left behind. The first failure
// ends the copy: "폴더 생성 실패: {}", "폴더 읽기 실패: {}", "복사 실패: {}".
Result<void> copy_dir_recursive(std::filesystem::path const& source, std::filesystem::path const& destination);

// Copies the vault into the target and flushes the copy to the disk before answering, so a pointer
// written afterwards never names a half-copied vault. A failed copy is removed again.
Result<void> copy_vault_to(std::filesystem::path const& current_root, std::filesystem::path const& target);

}
