#pragma once

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace orvane::vault {

// Reads the whole file: 0, or the errno that stopped it. status, when given, receives the metadata
// of the very file that was read. A FIFO placed in the vault cannot hang the read.
int read_whole_file(std::filesystem::path const& file, std::string& bytes, struct stat* status = nullptr);

// The same for the vault file at target, a path the vault path rule gave below root; links on the
// way and a link in the file's place are followed (see open_vault_place).
int read_vault_file(std::filesystem::path const& root, std::filesystem::path const& target, std::string& bytes, struct stat* status = nullptr);

}
