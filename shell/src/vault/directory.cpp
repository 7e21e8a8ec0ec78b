#include "vault/directory.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::optional<Directory> Directory::from_fd(int fd, int& error)
{
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        error = errno;
        ::close(fd);
        return std::nullopt;
    }
    error = 0;
    return Directory(dir);
}

std::optional<Directory> Directory::open(std::filesystem::path const& folder, int& error, FollowLinks follow)
{
    return from_fd(::open(folder.c_str(), FOLDER_FLAGS | (follow == FollowLinks::No ? O_NOFOLLOW : 0)), error);
}

std::optional<Directory> Directory::open_child(std::string const& name, int& error, FollowLinks follow) const
{
    return open_child_of(fd(), name, error, follow);
}

std::optional<Directory> Directory::open_child_of(int folder, std::string const& name, int& error, FollowLinks follow)
{
    return from_fd(::openat(folder, name.c_str(), FOLDER_FLAGS | (follow == FollowLinks::No ? O_NOFOLLOW : 0)), error);
}

int Directory::fd() const { return ::dirfd(m_dir.get()); }

std::optional<DirectoryEntry> Directory::next(int& error)
{
    for (;;) {
        errno = 0;
        dirent* entry = ::readdir(m_dir.get());
        if (!entry) {
            error = errno;
            return std::nullopt;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        error = 0;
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
            if (::fstatat(fd(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                error = errno;
                return std::nullopt;
            }
            kind = kind_of_mode(status.st_mode);
            break;
        }
        default:
            kind = EntryKind::Other;
        }
        return DirectoryEntry { entry->d_name, kind };
    }
}

}
