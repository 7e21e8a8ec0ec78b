/*
 * Decides where the vault lives and makes its standard folders. The lookup starts at the data
 * folder, takes the path stored in the pointer file if there is a usable one, and otherwise falls
 * back to the default below the data folder. Locating creates nothing; ensure_vault_dirs is the
 * separate step that writes to the disk, and a caller runs it on the root the lookup gave.
 */
#include "vault/vault_root.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

#include "vault/system_text.h"

namespace orvane::vault {

namespace {

// True for the empty string as well, since there too no other character is found.
bool is_blank(std::string const& text)
{
    return text.find_first_not_of(" \t\n\r\f\v") == std::string::npos;
}

// The pointer's path exactly as stored, when the file holds a usable one.
std::optional<std::string> pointer_path(std::filesystem::path const& pointer_file)
{
    std::ifstream in(pointer_file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // No callback and no exceptions: malformed text comes back as a discarded value, which the
    // next check treats like a missing pointer.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    auto it = json.find("path");
    if (it == json.end() || !it->is_string() || is_blank(it->get_ref<std::string const&>()))
        return std::nullopt;
    return it->get<std::string>();
}

// Why a standard folder could not be made. A link on its way that leads nowhere (a disk that is not
// mounted) would read as "File exists"; the link and where it points are the real cause.
std::string folder_failure(std::filesystem::path const& root, std::filesystem::path const& folder, std::error_code const& error)
{
    std::error_code ignored;
    auto step = root;
    // Tests each step from the root down, so the first broken link is the one named. For
    // .lumoranote/cards it looks at .lumoranote, then at .lumoranote/cards.
    for (auto const& part : folder.lexically_relative(root)) {
        step /= part;
        // symlink_status looks at the link itself while exists follows it; a link that is there
        // but does not "exist" therefore leads nowhere.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(step, ignored)) && !std::filesystem::exists(step, ignored))
            return step.string() + " → " + std::filesystem::read_symlink(step, ignored).string() + ": " + system_text(ENOENT);
    }
    return error.message();
}

}

Result<std::filesystem::path> app_data_dir(AppPaths const& paths)
{
    if (paths.data_dir.empty())
        return make_error("앱 데이터 폴더를 찾을 수 없습니다: no data folder");
    return paths.data_dir;
}

std::filesystem::path default_vault_root(std::filesystem::path const& data_dir)
{
    return data_dir / "vault";
}

Result<std::filesystem::path> resolve_vault_root(AppPaths const& paths)
{
    auto data_dir = app_data_dir(paths);
    if (!data_dir)
        return data_dir.error();
    // A pointer file that is absent, malformed or without a non-blank "path" string is not an
    // error; the default root is used instead.
    if (auto stored = pointer_path(*data_dir / POINTER_FILE_NAME))
        return std::filesystem::path(*stored);
    return default_vault_root(*data_dir);
}

Result<VaultPlaces> locate_vault(AppPaths const& paths)
{
    auto data_dir = app_data_dir(paths);
    if (!data_dir)
        return data_dir.error();
    auto root = resolve_vault_root(paths);
    if (!root)
        return root.error();
    return VaultPlaces { std::move(*data_dir), std::move(*root) };
}

Result<void> ensure_vault_dirs(std::filesystem::path const& root)
{
    // Stops at the first failure and leaves the folders made so far. Folders that already exist
    // are no error, so the call can be repeated, and a missing root is created on the way.
    for (char const* folder : { "notes", "attachments", ".lumoranote/tombstones", ".lumoranote/cards" }) {
        std::error_code error;
        std::filesystem::create_directories(root / folder, error);
        if (error)
            return make_error("vault 폴더 생성 실패: " + folder_failure(root, root / folder, error));
    }
    return {};
}

}
