#pragma once

#include <dirent.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/follow_links.h"
#include "host/result.h"

namespace orvane::vault {

enum class EntryKind { Directory, File, Link, Other };

struct DirectoryEntry {
    std::string name;
    EntryKind kind;
};

// An open folder read entry by entry. Links are reported as links; a walk follows one only where it
// asks to, so removals built on it stay inside the tree they started in and cannot loop. Failures
// carry errno as their system_code.
class Directory {
public:
    static Result<Directory> open(std::filesystem::path const& folder, FollowLinks follow = FollowLinks::Yes);
    // A sub-folder by name; unless follow says so, a link in its place is refused (ELOOP or ENOTDIR).
    Result<Directory> open_child(std::string const& name, FollowLinks follow = FollowLinks::No) const;
    // The same in a folder open as a plain descriptor (or AT_FDCWD).
    static Result<Directory> open_child_of(int folder, std::string const& name, FollowLinks follow = FollowLinks::No);

    // The next entry without "." and "..", or nothing at the end.
    Result<std::optional<DirectoryEntry>> next();

    int fd() const;

private:
    struct Closer {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    explicit Directory(DIR* dir)
        : m_dir(dir)
    {
    }
    static Result<Directory> from_fd(int fd);

    std::unique_ptr<DIR, Closer> m_dir;
};

}
