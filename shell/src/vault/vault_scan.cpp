/*
 * Lists the files of a vault by walking its folders recursively. walk_vault_files opens the root
 * and starts the chain of folder identities; walk then adds to one shared output list and pushes
 * and pops that chain as it enters and leaves folders. Entries that vanish during the walk are
 * skipped, but another read error ends the whole walk, and the entries gathered so far are not
 * returned.
 */
#include "vault/vault_scan.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "host/url_codec.h"
#include "vault/directory.h"
#include "vault/system_text.h"

namespace orvane::vault {

namespace {

bool is_part_file(std::string const& name) { return name.ends_with(".part"); }

// An inode number is unique only within its device, so both are needed to recognise a folder
// reached by another path.
struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(FolderId const&) const = default;
};

FolderId id_of(struct stat const& status) { return { status.st_dev, status.st_ino }; }

// The folders from the root down to the one being listed: a link back to one of them would never end.
using FolderChain = std::vector<FolderId>;

// The chain holds only the ancestors of this folder, not every folder seen. Two links to the same
// folder side by side are therefore both walked, each under its own name.
Result<void> walk(Directory& folder, std::string const& prefix, FolderChain& chain, WantsMeta const& wants_meta, std::vector<VaultEntry>& out)
{
    for (;;) {
        auto next = folder.next();
        if (!next)
            return make_error("폴더 항목 읽기 실패: " + next.error().message);
        if (!*next)
            return {};
        auto const& entry = **next;
        // A name that is not UTF-8 cannot become a rel, and neither can anything below it.
        if (!is_valid_utf8(entry.name))
            continue;
        if (entry.kind != EntryKind::Directory && entry.kind != EntryKind::File && entry.kind != EntryKind::Link)
            continue;
        std::string rel = prefix + entry.name;
        // Only plain files can skip the stat: a link or folder needs it to tell what it is. An
        // unset wants_meta asks for the details of every file.
        if (entry.kind == EntryKind::File && wants_meta && !wants_meta(rel)) {
            if (!is_part_file(entry.name))
                out.push_back({ std::move(rel) });
            continue;
        }
        bool const link = entry.kind == EntryKind::Link;
        struct stat status;
        // A link is followed to judge its target. Other entries are not, so one replaced by a link
        // since the listing shows up as a link and is dropped below as neither folder nor regular
        // file.
        if (::fstatat(folder.fd(), entry.name.c_str(), &status, link ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
            int error = errno;
            // Gone since it was listed, or a link to nothing: there is no file to list.
            if (error == ENOENT || (link && (error == ELOOP || error == ENOTDIR)))
                continue;
            return make_error("폴더 항목 읽기 실패: " + system_text(error));
        }
        if (S_ISDIR(status.st_mode)) {
            // A link notes/up that leads to the root has the identity of the first chain element
            // and is skipped here; entering it would repeat notes/up/notes/up without end.
            if (std::find(chain.begin(), chain.end(), id_of(status)) != chain.end())
                continue;
            auto child = folder.open_child(entry.name, link ? FollowLinks::Yes : FollowLinks::No);
            if (!child) {
                if (child.error().system_code == ENOENT)
                    continue;
                return make_error("폴더 읽기 실패: " + child.error().message);
            }
            chain.push_back(id_of(status));
            auto walked = walk(*child, rel + "/", chain, wants_meta, out);
            // Popped before the result is checked, so the chain is back to this folder's ancestors
            // on either outcome.
            chain.pop_back();
            if (!walked)
                return walked;
            continue;
        }
        if (!S_ISREG(status.st_mode) || is_part_file(entry.name))
            continue;
        out.push_back(entry_of(std::move(rel), status));
    }
}

}

Result<std::vector<VaultEntry>> walk_vault_files(std::filesystem::path const& root, WantsMeta const& wants_meta)
{
    std::vector<VaultEntry> files;
    auto folder = Directory::open(root);
    if (!folder) {
        // A root that does not exist yet counts as an empty vault, not as a failure.
        if (folder.error().system_code == ENOENT)
            return files;
        return make_error("폴더 읽기 실패: " + folder.error().message);
    }
    struct stat status;
    // Asks the open descriptor rather than the path, so the identity belongs to the very folder
    // being listed.
    if (::fstat(folder->fd(), &status) != 0)
        return make_error("폴더 읽기 실패: " + system_text(errno));
    FolderChain chain { id_of(status) };
    if (auto walked = walk(*folder, "", chain, wants_meta, files); !walked)
        return walked.error();
    return files;
}

}
