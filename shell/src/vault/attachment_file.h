#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/result.h"

namespace orvane::vault {

inline constexpr size_t MAX_ATTACHMENT_BYTES = 50 * 1024 * 1024;

// "YYYY-MM/" + 16 lowercase hexadecimal digits + optional ".orig" + "." + an image extension.
bool is_attachment_path(std::string_view path);

// Stores one attachment below the root's attachments folder, never over an existing file, and
// answers the path as given.
Result<std::string> save_attachment_file(std::filesystem::path const& root, std::string const& path, std::string_view bytes);

}
