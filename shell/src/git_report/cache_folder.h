#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::git_report {

// Where the bare clones live, below the application data folder.
inline constexpr char const* CACHE_ROOT_NAME = "git-report";

// A readable name from the address's last part plus its FNV-1a hash, for example
// "app-0123456789abcdef". Only ASCII letters, digits, ".", "-" and "_" survive, and the hash
// suffix makes "." and ".." impossible, so the folder always stays inside the cache root.
std::string cache_folder_name(std::string_view address);

// 64-bit FNV-1a over the bytes of text.
uint64_t fnv1a_64(std::string_view text);

// The cache folder of an address below the data folder.
std::filesystem::path cache_folder_path(std::filesystem::path const& data_dir, std::string_view address);

// The sibling a first clone is made in before it is moved into place.
std::filesystem::path unfinished_clone_path(std::filesystem::path const& cache_folder);

}
