#pragma once

#include <filesystem>
#include <string>

#include "host/unique_fd.h"

namespace orvane::vault {

enum class CreateFolders { No, Yes };

// The open folder that holds a vault file, and the file's name in it.
struct VaultPlace {
    UniqueFd folder;
    std::string name;
};

// Opens the folders from the root down to the one that holds target (a path the vault path rule
// gave), one at a time and never through a link, so neither a link in the vault nor one swapped in
// meanwhile leads out of it. 0 when done, else the errno that stopped it: ELOOP or ENOTDIR for a
// link on the way. CreateFolders::Yes makes the missing folders, the root included.
int open_vault_place(std::filesystem::path const& root, std::filesystem::path const& target, CreateFolders create, VaultPlace& place);

}
