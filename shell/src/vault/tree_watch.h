#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "host/inotify.h"
#include "host/result.h"

namespace orvane::vault {

// Watches a whole folder tree: every folder gets its own watch, folders created or moved in later
// too. Links to folders found while walking are followed, each folder watched once.
class TreeWatch {
public:
    using PathSink = std::function<void(std::filesystem::path const&)>;
    using ProblemSink = std::function<void(std::string const&)>;

    // Fails with the system's text.
    static Result<TreeWatch> create();

    // Watches the root and every folder below it. Fails only when the root itself cannot be watched;
    // folders below that cannot be watched are reported to problem.
    Result<void> watch(std::filesystem::path const& root, ProblemSink const& problem);

    // For polling: readable when events wait.
    int fd() const { return m_inotify.fd(); }

    // Reads what is waiting and reports every affected path. A folder that appeared is watched at
    // once and everything already in it is reported, so files written before its watch existed
    // are not missed.
    void read_events(PathSink const& changed, ProblemSink const& problem);

private:
    explicit TreeWatch(Inotify inotify)
        : m_inotify(std::move(inotify))
    {
    }
    void watch_folder(std::filesystem::path const& folder, PathSink const* report_contents, ProblemSink const& problem);
    void forget_tree(std::filesystem::path const& folder);

    Inotify m_inotify;
    std::filesystem::path m_root;
    std::unordered_map<int, std::filesystem::path> m_folders;
};

}
