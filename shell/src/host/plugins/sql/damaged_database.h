#pragma once

#include <filesystem>

#include "host/result.h"

namespace orvane::sql {

// Whether SQLite reads the file as damaged: no database at all, or one whose pages do not check out.
// A file that is missing, locked or unreadable for another reason is not damaged.
bool reads_as_damaged(std::filesystem::path const& file);

// Renames the file, with its write-ahead log and shared-memory files, to "<name>.damaged-<ms>" in
// the same folder, so that a new database can take its place and nothing of the old one is lost.
// Gives the new name of the database file.
Result<std::filesystem::path> set_damaged_aside(std::filesystem::path const& file);

}
