#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::vault {

// These never follow a link: a link is removed as a link, so nothing outside the folder is touched
// and a link cycle cannot make them loop.

// Removes the folder and everything in it; a link in its place is removed alone. 0 when done or
// when nothing is there, else errno (ENOTDIR for a file).
int remove_folder_tree(std::filesystem::path const& folder);
// The same for the entry name in the open folder parent.
int remove_folder_tree(int parent, std::string const& name);

// Removes everything inside the folder and keeps the folder; failures are skipped.
void remove_folder_contents(std::filesystem::path const& folder);

// Removes every folder below top that holds no files, deepest first, and counts them; top stays.
// Folders that cannot be listed or removed are left alone.
uint32_t remove_empty_dirs_recursive(std::filesystem::path const& top);

}
