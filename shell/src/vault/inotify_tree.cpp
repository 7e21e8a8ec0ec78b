/*
 * Follows changes in a folder tree with one non-blocking inotify descriptor. Since inotify watches
 * single folders, m_folders maps each watch descriptor to the path it was added under, and
 * read_events joins that path with the name in an event. The walk in watch_folder fills the map,
 * forget_tree and IN_IGNORED events empty it. watch must succeed before read_events has anything
 * to report, because it adds the first watch and sets the root that is walked again after an
 * overflow.
 */
#include "vault/inotify_tree.h"

#include <cerrno>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

#include "vault/directory.h"
#include "vault/system_text.h"
#include "vault/vault_location.h"

namespace orvane::vault {

namespace {

// IN_ONLYDIR makes adding a watch on anything but a folder fail with ENOTDIR, and with
// IN_DONT_FOLLOW a link to a folder fails the same way. IN_EXCL_UNLINK ends events for files that
// are unlinked but still held open.
constexpr uint32_t WATCH_MASK = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_DELETE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR | IN_EXCL_UNLINK;

}

Result<std::unique_ptr<InotifyTree>> InotifyTree::create()
{
    // Non-blocking, so that read_events can drain the queue and stop at EAGAIN instead of waiting.
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return make_error(system_text(errno));
    return std::unique_ptr<InotifyTree>(new InotifyTree(fd));
}

InotifyTree::~InotifyTree() { ::close(m_fd); }

Result<void> InotifyTree::watch(std::filesystem::path const& root, ProblemSink const& problem)
{
    int wd = ::inotify_add_watch(m_fd, root.c_str(), WATCH_MASK);
    if (wd < 0)
        return make_error(system_text(errno));
    m_root = root;
    m_folders[wd] = root;
    // No sink is passed: what exists at the start is watched but not reported as changed.
    watch_folder(root, nullptr, problem);
    return {};
}

void InotifyTree::watch_folder(std::filesystem::path const& folder, PathSink const* report_contents, ProblemSink const& problem)
{
    int error = 0;
    // The folder may be a linked one; what is inside it is checked entry by entry.
    auto listing = Directory::open(folder, error, FollowLinks::Yes);
    if (!listing)
        return;
    for (;;) {
        auto entry = listing->next(error);
        if (!entry)
            return;
        auto path = folder / entry->name;
        if (report_contents)
            (*report_contents)(path);
        std::error_code ignored;
        bool const linked_folder = entry->kind == EntryKind::Link && std::filesystem::is_directory(path, ignored);
        if (entry->kind != EntryKind::Directory && !linked_folder)
            continue;
        // A linked folder is watched where it leads, as the vault commands follow it.
        int wd = ::inotify_add_watch(m_fd, path.c_str(), linked_folder ? WATCH_MASK & ~IN_DONT_FOLLOW : WATCH_MASK);
        if (wd < 0) {
            // Gone again or a link by now; only a real refusal (such as the watch limit) is a problem.
            if (errno != ENOENT && errno != ENOTDIR)
                problem(path.string() + ": " + system_text(errno));
            continue;
        }
        // A folder watched already answers with its watch: a link back up the tree is not walked again.
        if (linked_folder && m_folders.count(wd))
            continue;
        // For a real folder that is already watched, this refreshes the path stored for its watch.
        m_folders[wd] = path;
        watch_folder(path, report_contents, problem);
    }
}

void InotifyTree::forget_tree(std::filesystem::path const& folder)
{
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (lies_within(it->second, folder)) {
            ::inotify_rm_watch(m_fd, it->first);
            // erase returns the next iterator; advancing an erased one would be undefined.
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyTree::read_events(PathSink const& changed, ProblemSink const& problem)
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN)
                problem(system_text(errno));
            return;
        }
        for (ssize_t offset = 0; offset < length;) {
            auto const* event = reinterpret_cast<inotify_event const*>(buffer + offset);
            // Records vary in length, as a padded name of event->len bytes follows the header. The
            // offset moves on before the event is handled, so each `continue` below lands on the
            // next record.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                problem("inotify event queue overflow");
                // Folders created meanwhile may have gone unwatched.
                watch_folder(m_root, nullptr, problem);
                continue;
            }
            // Events can still be queued for a watch that forget_tree removed, including the
            // IN_IGNORED its removal causes; they find no entry and are skipped.
            auto folder = m_folders.find(event->wd);
            if (folder == m_folders.end())
                continue;
            // The kernel has dropped this watch, for instance because the folder was deleted.
            if (event->mask & IN_IGNORED) {
                m_folders.erase(folder);
                continue;
            }
            auto path = event->len > 0 ? folder->second / event->name : folder->second;
            changed(path);
            if (!(event->mask & IN_ISDIR))
                continue;
            // Watches stay with a folder when it moves, so later events would carry the old path.
            // After a rename from a to b inside the tree, a is forgotten here and the IN_MOVED_TO
            // event for b adds it anew.
            if (event->mask & IN_MOVED_FROM)
                forget_tree(path);
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                int wd = ::inotify_add_watch(m_fd, path.c_str(), WATCH_MASK);
                if (wd < 0)
                    continue;
                m_folders[wd] = path;
                // The watch is added before the listing, so a file created in between is caught by
                // one or the other, possibly by both and then reported twice.
                watch_folder(path, &changed, problem);
            }
        }
    }
}

}
