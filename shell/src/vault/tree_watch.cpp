#include "vault/tree_watch.h"

#include <cerrno>

#include "vault/directory.h"
#include "vault/vault_location.h"

namespace orvane::vault {

Result<TreeWatch> TreeWatch::create()
{
    auto inotify = Inotify::create();
    if (!inotify)
        return inotify.error();
    return TreeWatch(std::move(*inotify));
}

Result<void> TreeWatch::watch(std::filesystem::path const& root, ProblemSink const& problem)
{
    auto watch = m_inotify.watch_folder(root, FollowLinks::No);
    if (!watch)
        return watch.error();
    m_root = root;
    m_folders[*watch] = root;
    watch_folder(root, nullptr, problem);
    return {};
}

void TreeWatch::watch_folder(std::filesystem::path const& folder, PathSink const* report_contents, ProblemSink const& problem)
{
    // The folder may be a linked one; what is inside it is checked entry by entry.
    auto listing = Directory::open(folder, FollowLinks::Yes);
    if (!listing)
        return;
    for (;;) {
        auto next = listing->next();
        if (!next || !*next)
            return;
        auto const& entry = **next;
        auto path = folder / entry.name;
        if (report_contents)
            (*report_contents)(path);
        std::error_code ignored;
        bool const linked_folder = entry.kind == EntryKind::Link && std::filesystem::is_directory(path, ignored);
        if (entry.kind != EntryKind::Directory && !linked_folder)
            continue;
        // A linked folder is watched where it leads, as the vault commands follow it.
        auto watch = m_inotify.watch_folder(path, linked_folder ? FollowLinks::Yes : FollowLinks::No);
        if (!watch) {
            // Gone again or a link by now; only a real refusal (such as the watch limit) is a problem.
            int const error = watch.error().system_code;
            if (error != ENOENT && error != ENOTDIR)
                problem(path.string() + ": " + watch.error().message);
            continue;
        }
        // A folder watched already answers with its watch: a link back up the tree is not walked again.
        if (linked_folder && m_folders.count(*watch))
            continue;
        m_folders[*watch] = path;
        watch_folder(path, report_contents, problem);
    }
}

void TreeWatch::forget_tree(std::filesystem::path const& folder)
{
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (lies_within(it->second, folder)) {
            m_inotify.unwatch(it->first);
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
}

void TreeWatch::read_events(PathSink const& changed, ProblemSink const& problem)
{
    auto read = m_inotify.read_waiting([&](FolderEvent const& event) {
        if (event.overflow) {
            problem("inotify event queue overflow");
            // Folders created meanwhile may have gone unwatched.
            watch_folder(m_root, nullptr, problem);
            return;
        }
        auto folder = m_folders.find(event.watch);
        if (folder == m_folders.end())
            return;
        if (event.watch_ended) {
            m_folders.erase(folder);
            return;
        }
        auto path = event.name.empty() ? folder->second : folder->second / event.name;
        changed(path);
        if (!event.is_folder)
            return;
        if (event.moved_away)
            forget_tree(path);
        if (event.arrived) {
            auto watch = m_inotify.watch_folder(path, FollowLinks::No);
            if (!watch)
                return;
            m_folders[*watch] = path;
            watch_folder(path, &changed, problem);
        }
    });
    if (!read)
        problem(read.error().message);
}

}
