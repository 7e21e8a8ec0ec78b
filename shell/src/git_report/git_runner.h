#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/result.h"

namespace orvane::git_report {

// Runs git once without any interaction (no password prompt, SSH in batch mode), inside the
// working folder when one is given, killed at the time limit. Answers standard output as
// UTF-8 or the user-facing text of the failure.
Result<std::string> run_git(std::vector<std::string> const& arguments,
    std::optional<std::filesystem::path> const& working_folder, std::chrono::milliseconds time_limit);

}
