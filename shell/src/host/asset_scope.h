#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "host/result.h"

namespace orvane {

// Local folders whose files the page may load through the asset protocol. Grows, never shrinks.
class AssetScope {
public:
    // A pattern is a folder followed by "/**"; "$APPDATA" stands for the application data folder.
    Result<void> allow_pattern(std::string const& pattern, std::filesystem::path const& app_data_dir);
    Result<void> allow_directory_recursive(std::filesystem::path const& folder);

    // The file's canonical path when it exists and lies inside an allowed folder.
    Result<std::filesystem::path> resolve(std::filesystem::path const& requested) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::filesystem::path> m_folders;
};

}
