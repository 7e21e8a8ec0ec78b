#pragma once

#include <filesystem>

#include "host/paths.h"
#include "host/result.h"

namespace orvane::vault {

inline constexpr char const* POINTER_FILE_NAME = "vault.json";

// The application data folder, or "앱 데이터 폴더를 찾을 수 없습니다: {}".
Result<std::filesystem::path> app_data_dir(AppPaths const& paths);

// The data folder's "vault", where the vault lives without a pointer file.
std::filesystem::path default_vault_root(std::filesystem::path const& data_dir);

// The folder named by "path" in vault.json of the data folder, else the data folder's "vault".
// Creates and checks nothing.
Result<std::filesystem::path> resolve_vault_root(AppPaths const& paths);

// The data folder and the vault root, for commands that need both.
struct VaultPlaces {
    std::filesystem::path data_dir;
    std::filesystem::path root;
};
Result<VaultPlaces> locate_vault(AppPaths const& paths);

// Creates notes, attachments, .lumoranote/tombstones and .lumoranote/cards below the root.
Result<void> ensure_vault_dirs(std::filesystem::path const& root);

}
