#pragma once

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "vault/vault_place.h"

namespace orvane::vault {

// Reads the whole file: 0, or the errno that stopped it. status, when given, receives the metadata
// of the very file that was read. A FIFO placed in the vault cannot hang the read.
int read_whole_file(std::filesystem::path const& file, std::string& bytes, struct stat* status = nullptr);

// The same for the vault file at target, a path the vault path rule gave below root; links on the
// way and a link in the file's place are followed (see open_vault_place).
int read_vault_file(std::filesystem::path const& root, std::filesystem::path const& target, std::string& bytes, struct stat* status = nullptr);

// Reads many vault files below one root as read_vault_file does, opening the folders on the way
// once for a run of files in the same folder: most of a file's system calls are those opens.
class VaultFileReader {
public:
    explicit VaultFileReader(std::filesystem::path root)
        : m_root(std::move(root))
    {
    }

    int read(std::filesystem::path const& target, std::string& bytes, struct stat* status = nullptr);

private:
    std::filesystem::path m_root;
    std::filesystem::path m_folder_path;
    VaultPlace m_place;
};

}
