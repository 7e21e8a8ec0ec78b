#pragma once

#include <cstdint>
#include <filesystem>

namespace orvane::vault {

// The canonical absolute form with links resolved; for a path that does not exist, the canonical
// form of its nearest existing ancestor with the rest appended.
std::filesystem::path normalize_vault_path(std::filesystem::path const& path);

// Both compare normalised paths component by component.
bool same_vault_path(std::filesystem::path const& a, std::filesystem::path const& b);
// Whether inner lies inside outer (or is it).
bool lies_within(std::filesystem::path const& inner, std::filesystem::path const& outer);

// Whether a probe file can be created in the path or, when it does not exist, its nearest existing
// ancestor.
bool probe_writable(std::filesystem::path const& path);

// True when the folder cannot be listed or holds nothing but ".DS_Store".
bool dir_is_empty(std::filesystem::path const& folder);

// A folder that has notes/ or .lumoranote/.
bool looks_like_vault(std::filesystem::path const& folder);

// The ".md" files below the notes folder, folder files ("_folder.md") and links left out.
uint64_t count_notes_recursive(std::filesystem::path const& notes_folder);

}
