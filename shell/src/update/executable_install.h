#pragma once

#include <filesystem>
#include <string_view>

#include "host/result.h"

namespace orvane::update {

// The file an update replaces: the AppImage the program was started from, else its own executable.
std::filesystem::path running_executable();

// Fails, changing nothing, when the executable's folder cannot take a new file.
Result<void> check_replaceable(std::filesystem::path const& executable);

// Writes the verified package beside the executable, fsyncs it, gives it the executable's mode and
// renames it over the executable, so the old or the new program is always whole.
Result<void> replace_executable(std::filesystem::path const& executable, std::string_view package);

}
