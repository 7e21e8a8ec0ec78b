#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "host/follow_links.h"
#include "host/result.h"
#include "host/unique_fd.h"

namespace orvane {

// One change inotify reports in a watched folder.
struct FolderEvent {
    // The watch of the folder it happened in; -1 with overflow.
    int watch { -1 };
    // The entry inside the folder; empty when the folder itself changed.
    std::string_view name;
    bool is_folder { false };
    bool arrived { false };
    bool moved_away { false };
    // The watch is gone: its folder was removed or the watch taken off.
    bool watch_ended { false };
    // Events were dropped because the queue was full.
    bool overflow { false };
};

// Watches single folders (creations, removals, writes, renames); a tree is watched folder by
// folder by whoever walks it.
class Inotify {
public:
    using EventSink = std::function<void(FolderEvent const&)>;

    // Non-blocking, closed on exec. Fails with the system's text.
    static Result<Inotify> create();

    // Watches one folder and answers its watch; watching a folder again answers the same watch.
    // A path that is not a folder (or a link, unless followed) fails with ENOTDIR or ENOENT as
    // its system_code.
    Result<int> watch_folder(std::filesystem::path const& folder, FollowLinks follow) const;
    void unwatch(int watch) const;

    // For polling: readable when events wait.
    int fd() const { return m_fd.get(); }

    // Hands every waiting event to sink and answers once nothing waits; fails only on a read error.
    Result<void> read_waiting(EventSink const& sink) const;

private:
    explicit Inotify(UniqueFd fd)
        : m_fd(std::move(fd))
    {
    }

    UniqueFd m_fd;
};

}
