/*
 * Wraps a POSIX directory stream so that a folder can be listed and its sub-folders opened
 * relative to it. The open functions differ in how they get a descriptor; from_fd turns it into a
 * stream or an error. Children are opened through the parent's descriptor rather than a full path,
 * so renaming a folder higher up cannot redirect a walk under way.
 */
#include "vault/directory.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/unique_fd.h"

namespace orvane::vault {

namespace {

EntryKind kind_of_mode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryKind::Directory;
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}

Result<Directory> Directory::from_fd(int fd)
{
    // Takes ownership at once, so the descriptor is closed if fdopendir fails. A failed open
    // arrives here with errno still set.
    UniqueFd owned(fd);
    if (!owned.is_open())
        return make_system_error(errno);
    DIR* dir = ::fdopendir(owned.get());
    if (!dir)
        return make_system_error(errno);
    // The stream owns the descriptor now and closedir closes it; two owners would close it twice.
    owned.release();
    return Directory(dir);
}

Result<Directory> Directory::open(std::filesystem::path const& folder, FollowLinks follow)
{
    return from_fd(::open(folder.c_str(), FOLDER_FLAGS | (follow == FollowLinks::No ? O_NOFOLLOW : 0)));
}

Result<Directory> Directory::open_child(std::string const& name, FollowLinks follow) const
{
    return open_child_of(fd(), name, follow);
}

Result<Directory> Directory::open_child_of(int folder, std::string const& name, FollowLinks follow)
{
    return from_fd(::openat(folder, name.c_str(), FOLDER_FLAGS | (follow == FollowLinks::No ? O_NOFOLLOW : 0)));
}

int Directory::fd() const { return ::dirfd(m_dir.get()); }

Result<std::optional<DirectoryEntry>> Directory::next()
{
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // must be zero before the call.
        errno = 0;
        dirent* entry = ::readdir(m_dir.get());
        if (!entry) {
            if (errno)
                return make_system_error(errno);
            return std::optional<DirectoryEntry>();
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        EntryKind kind;
        switch (entry->d_type) {
        case DT_DIR:
            kind = EntryKind::Directory;
            break;
        case DT_REG:
            kind = EntryKind::File;
            break;
        case DT_LNK:
            kind = EntryKind::Link;
            break;
        case DT_UNKNOWN: {
            // Some file systems leave the type to a stat of the entry itself.
            struct stat status;
            if (::fstatat(fd(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                return make_system_error(errno);
            kind = kind_of_mode(status.st_mode);
            break;
        }
        default:
            kind = EntryKind::Other;
        }
        return std::optional<DirectoryEntry>(DirectoryEntry { entry->d_name, kind });
    }
}

}
