#pragma once

#include <dirent.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orvane::vault {

enum class EntryKind { Directory, File, Link, Other };
enum class FollowLinks { Yes, No };

struct DirectoryEntry {
    std::string name;
    EntryKind kind;
};

// An open folder read entry by entry. Links are reported as links; a walk follows one only where it
// asks to, so removals built on it stay inside the tree they started in and cannot loop.
class Directory {
public:
    // Nothing when the folder cannot be opened; error then holds errno.
    static std::optional<Directory> open(std::filesystem::path const& folder, int& error, FollowLinks follow = FollowLinks::Yes);
    // A sub-folder by name; unless follow says so, a link in its place is refused (ELOOP or ENOTDIR).
    std::optional<Directory> open_child(std::string const& name, int& error, FollowLinks follow = FollowLinks::No) const;
    // The same in a folder open as a plain descriptor (or AT_FDCWD).
    static std::optional<Directory> open_child_of(int folder, std::string const& name, int& error, FollowLinks follow = FollowLinks::No);

    // The next entry without "." and "..", or nothing at the end (error 0) or on a failure (errno).
    std::optional<DirectoryEntry> next(int& error);

    int fd() const;

private:
    struct Closer {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    explicit Directory(DIR* dir)
        : m_dir(dir)
    {
    }
    static std::optional<Directory> from_fd(int fd, int& error);

    std::unique_ptr<DIR, Closer> m_dir;
};

}
