#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace orvane::bench {

// A temporary HOME with its XDG folders for the program's runs, set in this process's environment
// (so children inherit it) and removed with everything in it at the end.
class BenchHome {
public:
    explicit BenchHome(std::string const& name)
        : m_path(std::filesystem::temp_directory_path() / ("orvane-" + name + "-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_path);
        setenv("HOME", m_path.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_path / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_path / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_path / "cache").c_str(), 1);
    }
    ~BenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    BenchHome(BenchHome const&) = delete;
    BenchHome& operator=(BenchHome const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}
