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
// gave), one at a time. Links the user placed in the vault are followed as the file system follows
// them (a folder may live on another disk); the name itself is left as it is, so removing it removes
// a link rather than what it points at. 0 when done, else the errno that stopped it.
// CreateFolders::Yes makes the missing folders, the root included.
int open_vault_place(std::filesystem::path const& root, std::filesystem::path const& target, CreateFolders create, VaultPlace& place);

// When a link stands in place of the file at target, moves place to the file it leads to, so a
// replacing write goes through the link as the file system's writes do. 0, or the errno (ENOENT
// for a link that leads nowhere).
int follow_file_link(std::filesystem::path const& target, VaultPlace& place);

}
