#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/app.h"
#include "support/temp_folder.h"

namespace orvane::testing {

inline void write_file(std::filesystem::path const& file, std::string const& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string read_file(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every path below the folder, relative and sorted, links not followed: a picture of a tree to compare.
inline std::set<std::string> tree_of(std::filesystem::path const& folder)
{
    std::set<std::string> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error); !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        paths.insert(std::filesystem::relative(it->path(), folder).string());
    return paths;
}

// An application whose data and configuration folders are temporary; the vault is the default one.
class TempApp {
public:
    TempApp()
        : m_app(std::make_unique<App>(m_folder.app_paths()))
    {
    }

    App& app() { return *m_app; }
    std::filesystem::path const& base() const { return m_folder.path(); }
    std::filesystem::path data_dir() const { return m_app->paths().data_dir; }
    std::filesystem::path config_dir() const { return m_app->paths().config_dir; }
    std::filesystem::path vault() const { return data_dir() / "vault"; }

private:
    TempFolder m_folder;
    std::unique_ptr<App> m_app;
};

}
