#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "host/paths.h"

namespace orvane::testing {

// A fresh folder below the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("orvane-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    std::filesystem::path operator/(std::filesystem::path const& child) const { return m_path / child; }

    // Writes a small fixture file into the folder and gives its path.
    std::filesystem::path write(std::string const& name, std::string_view bytes) const
    {
        auto file = m_path / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // Application folders inside this folder, as the path resolver would give them.
    AppPaths app_paths() const
    {
        return { m_path / "data" / APP_IDENTIFIER, m_path / "config" / APP_IDENTIFIER, m_path / "data" / APP_IDENTIFIER };
    }

private:
    std::filesystem::path m_path;
};

inline std::string read_whole_file(std::filesystem::path const& file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

}
