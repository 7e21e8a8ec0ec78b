#include <cstdio>

#include <unistd.h>

#include "vault/directory.h"
#include "vault/folder_copy.h"
#include "vault/vault_commands.h"
#include "vault/vault_location.h"
#include "vault/vault_root.h"

namespace orvane::vault {

namespace {

bool has_entries(std::filesystem::path const& folder)
{
    auto opened = Directory::open(folder);
    if (!opened)
        return false;
    auto first = opened->next();
    return first && first->has_value();
}

}

// Older installations kept images in the data folder's own "attachments".
Result<Json> vault_migrate_attachments(App& app)
{
    auto places = locate_vault(app.paths());
    if (!places)
        return places.error();
    auto old_folder = places->data_dir / "attachments";
    auto new_folder = places->root / "attachments";
    std::error_code error;
    if (same_vault_path(old_folder, new_folder) || !std::filesystem::exists(old_folder, error) || has_entries(new_folder))
        return Json(false);

    ::rmdir(new_folder.c_str());
    if (std::rename(old_folder.c_str(), new_folder.c_str()) == 0)
        return Json(true);
    // Another file system: copy instead, and leave the old folder where it was.
    if (auto copied = copy_dir_recursive(old_folder, new_folder); !copied)
        return copied.error();
    return Json(true);
}

}
