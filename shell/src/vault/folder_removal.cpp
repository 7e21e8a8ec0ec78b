/*
 * Deletes folder trees and prunes empty folders by walking open directories depth first.
 * remove_entries empties one folder, recursing into each sub-folder before removing it;
 * remove_folder_tree has it stop at the first failure, remove_folder_contents lets it go on. prune
 * makes a similar walk but removes only folders. Names are resolved against the open parent
 * folder, so a sub-folder swapped for a link during the walk is not entered.
 */
#include "vault/folder_removal.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vault/directory.h"

namespace orvane::vault {

namespace {

// Empties the open folder; stop_at_failure decides whether the first failure ends it.
int remove_entries(Directory& folder, bool stop_at_failure)
{
    int first_failure = 0;
    // Keeps the first failure and tells the caller whether to stop. ENOENT is no failure: the
    // entry was to go and is gone.
    auto note = [&](int error) {
        if (error && error != ENOENT && !first_failure)
            first_failure = error;
        return stop_at_failure && first_failure;
    };
    for (;;) {
        auto next = folder.next();
        if (!next) {
            note(next.error().system_code);
            return first_failure;
        }
        if (!*next)
            return first_failure;
        auto const& entry = **next;
        if (entry.kind == EntryKind::Directory) {
            auto child = folder.open_child(entry.name);
            if (child) {
                if (note(remove_entries(*child, stop_at_failure)))
                    return first_failure;
                if (::unlinkat(folder.fd(), entry.name.c_str(), AT_REMOVEDIR) != 0 && note(errno))
                    return first_failure;
                continue;
            }
            // Replaced by a link or a file since it was listed: remove whatever is there now.
            int const error = child.error().system_code;
            if (error != ELOOP && error != ENOTDIR) {
                if (note(error))
                    return first_failure;
                continue;
            }
        }
        if (::unlinkat(folder.fd(), entry.name.c_str(), 0) != 0 && note(errno))
            return first_failure;
    }
}

uint32_t prune(Directory& folder)
{
    uint32_t removed = 0;
    for (;;) {
        auto next = folder.next();
        if (!next || !*next)
            return removed;
        auto const& entry = **next;
        if (entry.kind != EntryKind::Directory)
            continue;
        auto child = folder.open_child(entry.name);
        // A folder that cannot be opened is skipped; its parent then stays too, as it is not
        // empty.
        if (!child)
            continue;
        // Children go first, so a folder holding only empty folders is empty by its own turn: for
        // a/b with no files, b goes, then a, and the count is 2.
        removed += prune(*child);
        // Only an empty folder can be removed; the system refuses the others.
        if (::unlinkat(folder.fd(), entry.name.c_str(), AT_REMOVEDIR) == 0)
            ++removed;
    }
}

}

int remove_folder_tree(std::filesystem::path const& folder)
{
    // AT_FDCWD makes a relative path start at the working folder; an absolute one ignores it.
    return remove_folder_tree(AT_FDCWD, folder.string());
}

int remove_folder_tree(int parent, std::string const& name)
{
    struct stat status;
    if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(status.st_mode))
        return ::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    auto opened = Directory::open_child_of(parent, name);
    if (!opened)
        return opened.error().system_code == ENOENT ? 0 : opened.error().system_code;
    if (int failure = remove_entries(*opened, true))
        return failure;
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

void remove_folder_contents(std::filesystem::path const& folder)
{
    if (auto opened = Directory::open(folder))
        remove_entries(*opened, false);
}

uint32_t remove_empty_dirs_recursive(std::filesystem::path const& top)
{
    auto opened = Directory::open(top);
    return opened ? prune(*opened) : 0;
}

}
